// Draws the world each frame through the GL ES renderer: the scene's renderers, then the UI
// layer, into the current window or a headless EGL framebuffer; then writes the screenshots that
// were asked for during the frame and the session's periodic shots.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/EglHeadless.h"
#include "engine/render/Font.h"
#include "engine/render/backend/GlRenderer.h"
#include "engine/render/backend/RenderList.h"
#include "engine/render/components/RenderSystem.h"

namespace game {

class FrameRenderer : public engine::WorldSystem {
 public:
  // Headless: makes its own EGL context of the screen size. Windowed: uses the current context
  // (the window's). False with the reason logged when GL cannot start. With `waitForPrograms`
  // false the shader programs go on compiling in the driver until FinishPrograms (or the first
  // frame drawn) checks them.
  bool Init(bool headless, int width, int height, const std::string& fontPath, bool waitForPrograms = true);
  // Init without the font, which UseFont adds later: a window's session hands over the font its
  // file check loaded instead of loading it twice.
  bool InitWithoutFont(bool headless, int width, int height, bool waitForPrograms);
  // Readies the UI font (the one given, else loaded from `fontPath`) with its atlas and adds it
  // to the renderer; logged when it cannot be used.
  void UseFont(std::unique_ptr<engine::Font> checkedFont, const std::string& fontPath);
  // Checks the programs Init left compiling: false, logged and shut down when one failed.
  bool FinishPrograms();
  // Headless, the same work started on a worker thread, so the context and the shaders are made
  // while the session loads its files. FinishInit readies the font on the calling thread while
  // the worker may still run (the one the file check loaded when given, else it loads it), waits
  // for the worker, writes its log lines, makes the context current here and hands the font to
  // the renderer. Its result is Init's.
  void StartInit(int width, int height, const std::string& fontPath);
  bool FinishInit(std::unique_ptr<engine::Font> checkedFont = nullptr);
  ~FrameRenderer() override;
  void Shutdown();
  bool Ready() const { return ready_; }

  void Resize(int width, int height);
  // Periodic shots: every `every` frames into `dir` as frame_000120.png.
  void SetShots(std::string dir, int every);

  // Headless runs that only save pictures: a frame is drawn only when it is saved (a periodic
  // shot, a shot the game asks for, the final screenshot at `finalFrame`, or the last frame of a
  // run that ends sooner). The game runs the same whether a frame is drawn or not.
  void DrawOnlySavedFrames(std::int64_t finalFrame);

  void OnRender(engine::World& world) override;
  // How many frames were drawn since Init.
  std::int64_t FramesDrawn() const { return framesDrawn_; }
  // Told of every screenshot that could not be written (besides the log line).
  std::function<void(const std::string&)> onWriteFailed;

  // Writes the last frame as PNG (drawing it first when it was skipped). False when nothing can
  // be drawn or the file cannot be written.
  bool WriteLastFrame(const std::string& path);
  const engine::RenderList& LastList() const { return list_; }
  engine::GlRenderer& Renderer() { return renderer_; }

 private:
  // Loads the UI font unless given, with its baked atlas; false (logged) when it cannot be used.
  bool PrepareFont(std::unique_ptr<engine::Font> font, const std::string& fontPath);
  void AddFont();  // to the renderer, whose context is current
  // Waits for the worker, writes its held log lines and takes its context over.
  void JoinWorker();
  void ShotFailed(const std::string& what);
  void Draw(engine::World& world);

  std::thread starting_;
  bool started_ = false;  // what the worker's Init returned
  std::vector<engine::Log::HeldLine> startLog_;
  bool headless_ = true;
  bool ready_ = false;
  engine::EglHeadless egl_;
  engine::GlRenderer renderer_;
  std::unique_ptr<engine::GlRenderBackend> backend_;
  engine::RenderSystem scene_;
  engine::RenderList list_;
  std::unique_ptr<engine::Font> font_;  // the UI font, null when it cannot be used
  std::string fontPath_;
  std::vector<std::uint8_t> pixels_;
  std::string shotsDir_;
  int every_ = 0;
  bool onlySaved_ = false;
  std::int64_t finalFrame_ = -1;
  engine::World* world_ = nullptr;  // the world of the last OnRender
  std::int64_t drawnFrame_ = -1;    // the frame the pixels show, -1 when none
  std::int64_t framesDrawn_ = 0;
  int width_ = 0, height_ = 0;
};

}  // namespace game
