// The frame renderer of a game session.
#include "game/boot/FrameRenderer.h"

#include <cstdio>
#include <filesystem>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/RasteriserThreads.h"
#include "engine/render/FontAtlasFile.h"
#include "engine/render/Image.h"
#include "engine/render/ScreenshotQueue.h"
#include "engine/ui/UiDraw.h"
#include "game/boot/GameFiles.h"

namespace game {

// Does the whole start on the calling thread, where StartInit and FinishInit split it over two.
// The result tells only whether drawing works: a font that fails to load still gives true.
bool FrameRenderer::Init(bool headless, int width, int height, const std::string& fontPath, bool waitForPrograms) {
  if (!InitWithoutFont(headless, width, height, waitForPrograms)) return false;
  UseFont(nullptr, fontPath);
  return true;
}

// Without a ready renderer this does nothing and `checkedFont` is dropped. A null `checkedFont`
// makes PrepareFont load the font from `fontPath`.
void FrameRenderer::UseFont(std::unique_ptr<engine::Font> checkedFont, const std::string& fontPath) {
  if (ready_ && PrepareFont(std::move(checkedFont), fontPath)) AddFont();
}

// Runs on the caller's thread under Init and on the worker under StartInit. The context comes
// first because the renderer's GL setup needs one, and ready_ is set last, so a failure on the way
// leaves it unset.
bool FrameRenderer::InitWithoutFont(bool headless, int width, int height, bool waitForPrograms) {
  headless_ = headless;
  width_ = width;
  height_ = height;
  if (headless && !egl_.Create(width, height)) {
    engine::Log::Warn("no headless GL context (" + egl_.Error() + "): frames are not drawn");
    return false;
  }
  if (!renderer_.Init(waitForPrograms)) {
    if (headless) egl_.Destroy();
    return false;
  }
  if (headless) renderer_.SetTargetFramebuffer(egl_.Framebuffer());
  renderer_.Resize(width, height);
  backend_ = std::make_unique<engine::GlRenderBackend>(renderer_);
  scene_.SetBackend(backend_.get());
  ready_ = true;
  return true;
}

// Leaves renderer_ alone, so FinishInit can run it while the worker is still setting that up.
// font_ is replaced only on success.
bool FrameRenderer::PrepareFont(std::unique_ptr<engine::Font> font, const std::string& fontPath) {
  if (!font) {
    font = std::make_unique<engine::Font>();
    if (!font->LoadFile(fontPath, kUiBakeHeight, kUiGlyphs)) {
      engine::Log::Warn(fontPath + ": cannot load the UI font; texts are not drawn");
      return false;
    }
  }
  engine::AdoptBakedAtlas(*font, fontPath);  // else the font bakes its own atlas now
  font_ = std::move(font);
  return true;
}

void FrameRenderer::AddFont() {
  if (font_) renderer_.AddFont(*font_);
}

// Until FinishInit has joined the worker, the members InitWithoutFont sets belong to that thread
// and must not be touched from here.
void FrameRenderer::StartInit(int width, int height, const std::string& fontPath) {
  // The context's start sets the rasteriser's thread count in the environment: done here, on
  // the main thread, so no environment write races the main thread's reads.
  engine::LimitRasteriserThreads();
  fontPath_ = fontPath;
  starting_ = std::thread([this, width, height] {
    engine::Log::HoldThisThread(&startLog_);
    started_ = InitWithoutFont(true, width, height, /*waitForPrograms=*/true);
    // A GL context can be current on one thread at a time, so the worker lets go of it before
    // JoinWorker takes it over.
    if (started_) egl_.ReleaseCurrent();
    engine::Log::HoldThisThread(nullptr);
  });
}

// With no worker pending, as on a second call, this only reports ready_ and ignores `checkedFont`.
bool FrameRenderer::FinishInit(std::unique_ptr<engine::Font> checkedFont) {
  if (!starting_.joinable()) return ready_;
  // The font's part is the CPU's alone: done here while the worker may still be making the
  // context and the shaders. Its log lines (a damaged atlas) come before the worker's.
  const bool font = PrepareFont(std::move(checkedFont), fontPath_);
  // The worker writes ready_, so it may be read only after this join.
  JoinWorker();
  if (ready_ && font) AddFont();
  return ready_;
}

// Callers check joinable() first, since joining a thread that isn't running throws.
void FrameRenderer::JoinWorker() {
  starting_.join();
  engine::Log::WriteHeld(startLog_);
  startLog_.clear();
  if (started_ && !egl_.MakeCurrent()) {
    engine::Log::Warn("no headless GL context (it cannot be taken over from the thread that made it): frames are not drawn");
    ready_ = false;
  }
}

// Destroying a std::thread that is still joinable ends the program, so a start nobody finished is
// joined here.
FrameRenderer::~FrameRenderer() {
  if (starting_.joinable()) {
    JoinWorker();
    Shutdown();
  }
}

// A failure shuts the renderer down, so later frames take the not-ready path in OnRender.
bool FrameRenderer::FinishPrograms() {
  if (!ready_) return false;
  if (renderer_.FinishPrograms()) return true;
  Shutdown();
  return false;
}

// Takes things down in reverse: meshes go while the backend still exists, scene_ drops its pointer
// before backend_ is freed, and the context goes last. A repeated call does nothing.
void FrameRenderer::Shutdown() {
  if (!ready_) return;
  scene_.ReleaseMeshes();
  scene_.SetBackend(nullptr);
  renderer_.Shutdown();
  backend_.reset();
  if (headless_) egl_.Destroy();
  ready_ = false;
}

void FrameRenderer::Resize(int width, int height) {
  if (width == width_ && height == height_) return;
  width_ = width;
  height_ = height;
  if (!ready_) return;
  if (headless_) {
    egl_.Resize(width, height);
    renderer_.SetTargetFramebuffer(egl_.Framebuffer());
  }
  renderer_.Resize(width, height);
}

// An empty `dir` or an `every` of 0 or less turns periodic shots off; with 30, frames 0, 30, 60
// and so on are saved.
void FrameRenderer::SetShots(std::string dir, int every) {
  shotsDir_ = std::move(dir);
  every_ = every;
  if (!shotsDir_.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(shotsDir_, ec);
  }
}

void FrameRenderer::DrawOnlySavedFrames(std::int64_t finalFrame) {
  onlySaved_ = true;
  finalFrame_ = finalFrame;
}

void FrameRenderer::Draw(engine::World& world) {
  scene_.Build(world, list_);
  engine::ui::AppendToRenderList(world, list_, 0);
  renderer_.Render(list_);
  drawnFrame_ = world.Frame();
  ++framesDrawn_;
}

void FrameRenderer::OnRender(engine::World& world) {
  if (!ready_) {
    // Nothing to draw on; requests would wait forever, so they are dropped with a note.
    for (const std::string& path : engine::ScreenshotQueue::Take()) ShotFailed("screenshot not written (no renderer): " + path);
    return;
  }
  world_ = &world;
  std::vector<std::string> requests = engine::ScreenshotQueue::Take();
  // Testing every_ first keeps the remainder from dividing by zero.
  const bool periodic = every_ > 0 && !shotsDir_.empty() && world.Frame() % every_ == 0;
  if (!onlySaved_ || !requests.empty() || periodic || world.Frame() == finalFrame_) Draw(world);
  // Reading pixels back is needed only when something is to be saved.
  if (requests.empty() && !periodic) return;
  if (!renderer_.ReadPixels(pixels_)) return;
  for (const std::string& path : requests) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    if (!engine::WritePng(path, width_, height_, pixels_.data())) ShotFailed("cannot write the screenshot " + path);
  }
  if (periodic) {
    char name[64];
    // Frame 120 becomes "/frame_000120.png"; the padding keeps names in frame order when sorted.
    std::snprintf(name, sizeof name, "/frame_%06lld.png", static_cast<long long>(world.Frame()));
    if (!engine::WritePng(shotsDir_ + name, width_, height_, pixels_.data()))
      ShotFailed("cannot write the shot " + shotsDir_ + name);
  }
}

void FrameRenderer::ShotFailed(const std::string& what) {
  if (onWriteFailed) onWriteFailed(what);
  else engine::Log::Warn(what);
}

// The world last passed to OnRender must still be alive, as it may be drawn again here.
bool FrameRenderer::WriteLastFrame(const std::string& path) {
  if (!ready_) return false;
  // A run that ends before its final frame (a quit, the wanted levels done) left it undrawn.
  if (world_ && drawnFrame_ != world_->Frame()) Draw(*world_);
  if (!renderer_.ReadPixels(pixels_)) return false;
  std::error_code ec;
  const auto parent = std::filesystem::path(path).parent_path();
  // A bare name such as "last.png" has no parent folder to create.
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  return engine::WritePng(path, width_, height_, pixels_.data());
}

}  // namespace game
