// The floor for the game's cold start: the least a process on the same stack does to put one
// frame in a PNG. It starts a headless EGL context of the game's default size, clears it, reads
// the pixels back and writes them, then exits. `emberline --headless --frames 1 --screenshot`
// is measured against this program as a whole process (see docs/performance.md).
//   cold_start_floor <out.png> [width height]
#include <GLES3/gl3.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/platform/EglHeadless.h"
#include "engine/render/Image.h"

int main(int argc, char** argv) {
  if (argc != 2 && argc != 4) {
    std::fprintf(stderr, "usage: cold_start_floor <out.png> [width height]\n");
    return 2;
  }
  const int width = argc == 4 ? std::atoi(argv[2]) : 540;
  const int height = argc == 4 ? std::atoi(argv[3]) : 960;
  engine::EglHeadless egl;
  if (width <= 0 || height <= 0 || !egl.Create(width, height)) {
    std::fprintf(stderr, "cold_start_floor: no headless GL context: %s\n", egl.Error().c_str());
    return 1;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, egl.Framebuffer());
  glViewport(0, 0, width, height);
  glClearColor(0.1f, 0.2f, 0.3f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  if (glGetError() != GL_NO_ERROR || !engine::WritePng(argv[1], width, height, pixels.data())) return 1;
  egl.Destroy();
  return 0;
}
