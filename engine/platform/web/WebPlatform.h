// The browser page as the game's platform (browser build only): the WebGL 2 context on the page's
// canvas sized to device pixels, the finger and the mouse as engine input, the tab's visibility,
// the phone's safe area, vibration, the log in the browser console, and the preferences folder
// kept in the browser's storage (IndexedDB through the IDBFS file system).
#pragma once
#include <functional>
#include <string>

namespace engine {

class WebPlatform {
 public:
  enum class Storage { Closed, Loading, Ready, Failed };

  static WebPlatform& Instance();

  // Creates the WebGL 2 context on the page's canvas (#canvas), makes it current and installs
  // the page listeners. When the browser has no WebGL 2 it logs why, tells the player on the
  // page and returns false.
  bool Init(bool antialias);
  bool Initialized() const { return context_ != 0; }
  // False when the browser has no WebGL 2 at all (switched off, or too old): Init would fail.
  static bool CanDraw();

  // Sets the canvas' backing store to the element's size in device pixels and the engine's
  // Screen to match, and queues the new size as a Resize event (the session makes the renderer
  // follow it). True when the size changed.
  bool FitCanvas();
  int Width() const { return width_; }
  int Height() const { return height_; }

  // Mounts the browser's storage at `dir` and starts copying what it holds into memory. `done`
  // runs once, when the copy is over: true when it succeeded, false when the storage could not
  // be read (the game then runs with what it has in memory and nothing is ever written back,
  // so a failed read can never erase the saved progress).
  void OpenStorage(const std::string& dir, std::function<void(bool ok)> done);
  Storage StorageState() const { return storage_; }
  // Copies the folder to the browser's storage (only after a successful first read; syncs in
  // flight are chained, never run at once).
  void PersistStorage();

  // The tab is hidden (another tab, the phone locked, the page being left): the game and its
  // sound stand still until it shows again. `onVisibility` runs on each change.
  bool Hidden() const { return hidden_; }
  std::function<void(bool hidden)> onVisibility;

  // Keeps the screen on (the browser's wake lock) while a level is played; off lets it dim again.
  // A hidden page lets go of it.
  void KeepScreenOn(bool on);

  // Tells the page a frame was drawn (it records the time of the first one).
  void FrameDrawn();

  // Entry points of the page listeners (positions in canvas pixels, origin lower left): the
  // browser's one translation of its pointer, touch and key events into the input queue, the
  // same events the desktop window puts there. kind: 0 start, 1 move, 2 end, 3 cancel.
  void OnTouch(int kind, int id, float x, float y);
  void OnMouse(int kind, float x, float y);  // 0 down, 1 move, 2 up
  void OnKey(int key, bool down);
  void OnVisibility(bool hidden);
  void OnSafeArea(float top, float bottom, float left, float right);
  void OnStorageRead(bool ok);

 private:
  WebPlatform() = default;

  int context_ = 0;
  int width_ = 0, height_ = 0;
  bool hidden_ = false;
  // The finger that acts as the pointer: the first one down, until it lifts; -1 for none.
  int pointerFinger_ = -1;
  bool mouseHeld_ = false;
  Storage storage_ = Storage::Closed;
  std::function<void(bool)> storageDone_;
};

}  // namespace engine
