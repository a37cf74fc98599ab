// Facts about the running application and its screen: pixel size, the Assets folder, the data
// directory, the product name, and a quit request.
#pragma once
#include <string>

namespace engine {

class Screen {
 public:
  static int Width() { return width_; }
  static int Height() { return height_; }
  static void SetSize(int w, int h) {
    width_ = w > 0 ? w : 1;
    height_ = h > 0 ? h : 1;
  }

 private:
  static inline int width_ = 540;
  static inline int height_ = 960;
};

class Application {
 public:
  // Absolute path of the Assets folder (no trailing slash).
  static const std::string& DataPath() { return dataPath_; }
  static void SetDataPath(const std::string& p);
  // Where preferences, analytics and logs of the player go.
  static const std::string& PersistentDataPath() { return persistentPath_; }
  static void SetPersistentDataPath(const std::string& p) { persistentPath_ = p; }
  static const std::string& ProductName() { return productName_; }
  static void SetProductName(const std::string& n) { productName_ = n; }
  static bool IsEditor() { return false; }  // the game never runs inside a level editor

  static void Quit() { quit_ = true; }
  static bool QuitRequested() { return quit_; }
  static void ResetQuit() { quit_ = false; }

  // $XDG_DATA_HOME/<product> or ~/.local/share/<product> in lower case.
  static std::string DefaultDataDirectory(const std::string& product);
  // The Assets folder beside the executable or in one of its parent folders; empty when none.
  static std::string FindAssetsNear(const std::string& executablePath);

 private:
  static inline std::string dataPath_;
  static inline std::string persistentPath_;
  static inline std::string productName_ = "Emberline";
  static inline bool quit_ = false;
};

}  // namespace engine
