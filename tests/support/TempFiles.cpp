// File helpers shared by the test suites.
#include "TempFiles.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace test_support {

std::string MakeTempDir(const std::string& tag) {
  // The tag may come from a test's name; a path separator in it would name a folder elsewhere.
  std::string safe = tag;
  for (char& c : safe)
    if (c == '/') c = '_';
  std::string pattern = (std::filesystem::temp_directory_path() / ("emberline-" + safe + "-XXXXXX")).string();
  // mkdtemp creates the folder and overwrites the six X's in place, so it needs the string's own
  // writable buffer, and pattern then holds the real path.
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed for " + pattern);
  return pattern;
}

TempDir::TempDir(const std::string& tag) : path_(MakeTempDir(tag)) {}

TempDir::~TempDir() {
  // With an error code a failed removal does not throw filesystem_error, which would end the
  // process if it left this destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

bool Exists(const std::string& path) {
  // A path that cannot be queried counts as absent instead of throwing.
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const std::string& path, const std::string& data) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(data.data(), static_cast<std::streamsize>(data.size()));
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Blank lines are kept: "a\n\nb\n" gives "a", "" and "b", then start reaches 5, the size, so no
  // empty last entry follows.
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

}  // namespace test_support
