// Shared fixture for renderer tests: one headless GL context, renderer and font per test program.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/platform/EglHeadless.h"
#include "engine/render/Font.h"
#include "engine/render/backend/GlRenderer.h"
#include "engine/render/backend/RenderList.h"

namespace rendertest {

// The font every text test uses (loaded once; needs no GL context).
const engine::Font& TestFont();
std::string FontPath();

// RGBA pixels of a frame read back from the renderer, addressed from the lower left.
struct Frame {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;  // top row first, as ReadPixels returns it
  glm::ivec4 At(int x, int yFromBottom) const;
  bool Near(int x, int y, const glm::ivec4& rgba, int tolerance = 3) const;
  std::string Describe(int x, int y) const;  // "(r,g,b,a) at x,y" for failure messages
};

class RenderTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;

  // Sets the target size (context framebuffer and renderer).
  void Size(int w, int h);
  Frame Draw(const engine::RenderList& list);

  static engine::EglHeadless* context_;
  static engine::GlRenderer* renderer_;
  static std::string skipReason_;
};

// A camera at `eye` looking at the origin, 60 degree field of view.
void LookAt(engine::RenderList& list, const glm::vec3& eye, float aspect);

}  // namespace rendertest
