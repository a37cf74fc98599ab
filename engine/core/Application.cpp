// Data and asset folder discovery.
#include "engine/core/Application.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>

namespace engine {

// Works out where assets are read from and player data is written. SetDataPath stores its result
// in Application's static state; the other two only return a path for the caller to use.
void Application::SetDataPath(const std::string& p) {
  std::error_code ec;
  std::filesystem::path abs = std::filesystem::absolute(p, ec);
  // If absolute() fails, the path is kept as given. Normalising turns "/a/b/../Assets/" into
  // "/a/Assets/", whose last slash the loop strips; a lone "/" survives.
  std::string s = (ec ? std::filesystem::path(p) : abs.lexically_normal()).string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  dataPath_ = s;
}

std::string Application::DefaultDataDirectory(const std::string& product) {
  std::string lower = product;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/" + lower;
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/" + lower;
  return "./" + lower + "-data";
}

std::string Application::FindAssetsNear(const std::string& executablePath) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path dir = fs::absolute(fs::path(executablePath), ec).parent_path();
  // Tries the executable's own folder, then at most five parents.
  for (int i = 0; i < 6 && !dir.empty(); ++i) {
    if (fs::is_directory(dir / "Assets", ec)) return (dir / "Assets").string();
    if (dir == dir.parent_path()) break;
    dir = dir.parent_path();
  }
  return {};
}

}  // namespace engine
