// Headless context, renderer and font shared by the renderer tests.
#include "render_helpers.h"

#include <cstdlib>

#include <glm/gtc/matrix_transform.hpp>

namespace rendertest {

// Creates one headless context and renderer when the first suite starts and keeps them in statics
// that later suites reuse. If either step fails, the reason is stored and SetUp skips each test
// with it. A test sets the target size, fills a RenderList and gets the drawn frame back as
// pixels.
engine::EglHeadless* RenderTest::context_ = nullptr;
engine::GlRenderer* RenderTest::renderer_ = nullptr;
std::string RenderTest::skipReason_;

std::string FontPath() { return std::string(EMBER_SOURCE_DIR) + "/Assets/fonts/Comfortaa-Bold.ttf"; }

const engine::Font& TestFont() {
  static engine::Font* font = [] {
    auto* f = new engine::Font();
    f->LoadFile(FontPath());
    return f;
  }();
  return *font;
}

glm::ivec4 Frame::At(int x, int yFromBottom) const {
  const int row = height - 1 - yFromBottom;
  // Rows are stored top first, so y is flipped: with height 48, y 0 reads row 47. Nothing is range
  // checked, so callers must stay inside the frame.
  const std::size_t i = (static_cast<std::size_t>(row) * static_cast<std::size_t>(width) +
                         static_cast<std::size_t>(x)) * 4;
  return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

bool Frame::Near(int x, int y, const glm::ivec4& want, int tolerance) const {
  const glm::ivec4 got = At(x, y);
  for (int c = 0; c < 4; ++c)
    if (std::abs(got[c] - want[c]) > tolerance) return false;
  return true;
}

std::string Frame::Describe(int x, int y) const {
  const glm::ivec4 p = At(x, y);
  return "(" + std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b) + "," +
         std::to_string(p.a) + ") at " + std::to_string(x) + "," + std::to_string(y);
}

void RenderTest::SetUpTestSuite() {
  // The pointer is set before Create runs, so a failed attempt is not repeated by later suites;
  // skipReason_ still holds its cause.
  if (context_) return;
  context_ = new engine::EglHeadless();
  if (!context_->Create(64, 64)) {
    skipReason_ = "no headless OpenGL ES 3 context: " + context_->Error();
    return;
  }
  renderer_ = new engine::GlRenderer();
  if (!renderer_->Init()) {
    skipReason_ = "renderer did not initialise";
    return;
  }
  renderer_->SetTargetFramebuffer(context_->Framebuffer());
  renderer_->Resize(64, 64);
  if (TestFont().IsLoaded()) renderer_->AddFont(TestFont());
}

void RenderTest::TearDownTestSuite() {
  // The context lives for the whole program; suites reuse it.
}

void RenderTest::SetUp() {
  if (!skipReason_.empty()) GTEST_SKIP() << skipReason_;
}

void RenderTest::Size(int w, int h) {
  ASSERT_TRUE(context_->Resize(w, h));
  // Passed on again after each resize, so the renderer does not rely on the old framebuffer
  // surviving.
  renderer_->SetTargetFramebuffer(context_->Framebuffer());
  renderer_->Resize(w, h);
}

Frame RenderTest::Draw(const engine::RenderList& list) {
  renderer_->Render(list);
  Frame f;
  f.width = renderer_->Width();
  f.height = renderer_->Height();
  // An ASSERT cannot be used here because it returns void.
  EXPECT_TRUE(renderer_->ReadPixels(f.rgba));
  return f;
}

void LookAt(engine::RenderList& list, const glm::vec3& eye, float aspect) {
  list.camera.position = eye;
  list.camera.view = glm::lookAt(eye, glm::vec3(0.0f), glm::vec3(0, 1, 0));
  list.camera.proj = glm::perspective(glm::radians(60.0f), aspect, 0.1f, 100.0f);
}

}  // namespace rendertest
