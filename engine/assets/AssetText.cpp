// Text helpers of the resource loader (positions, colours, resource paths).
#include "engine/assets/AssetText.h"

#include <vector>

namespace engine::assetdetail {

// Turns the parser's byte count into a line and column by rescanning the text from its start. The
// column is 1-based and counts bytes, so a multi-byte UTF-8 character advances it by more than
// one. For "a\nbc" with bytesRead 4, index is 3, the line starts at 2 and the column is 2.
TextPosition PositionOf(std::string_view text, size_t bytesRead) {
  // The parser counts the character it failed on; at the end of the input it counts one past it.
  size_t index = bytesRead > 0 ? bytesRead - 1 : 0;
  // Keeps the scan below inside the text when the count runs past its end.
  if (index > text.size()) index = text.size();
  TextPosition p;
  size_t lineStart = 0;
  for (size_t i = 0; i < index; ++i)
    if (text[i] == '\n') {
      ++p.line;
      lineStart = i + 1;
    }
  p.column = index - lineStart + 1;
  return p;
}

namespace {
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

bool ParseHexColour(std::string_view text, glm::vec4& out, int& digits) {
  // '#' plus six digits (RGB) or eight (RGBA); with six, alpha keeps its preset 1.
  if (text.size() != 7 && text.size() != 9) return false;
  if (text[0] != '#') return false;
  float channels[4] = {0, 0, 0, 1};
  const size_t pairs = (text.size() - 1) / 2;
  for (size_t i = 0; i < pairs; ++i) {
    const int hi = HexDigit(text[1 + 2 * i]);
    const int lo = HexDigit(text[2 + 2 * i]);
    // Returning before out and digits are assigned leaves both untouched on failure.
    if (hi < 0 || lo < 0) return false;
    // "80" gives 8 * 16 + 0 = 128, stored as about 0.502.
    channels[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
  }
  out = glm::vec4(channels[0], channels[1], channels[2], channels[3]);
  digits = static_cast<int>(pairs * 2);
  return true;
}

// Builds one key for equivalent spellings: " ./a//b.json " becomes "a/b". On failure only why is
// written, on success only key.
bool NormalizeResourcePath(std::string_view raw, std::string& key, std::string& why) {
  std::string_view s = raw;
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  if (s.empty()) {
    why = "empty resource path";
    return false;
  }
  if (s.front() == '/' || s.find('\\') != std::string_view::npos || s.find(':') != std::string_view::npos) {
    why = "resource path '" + std::string(raw) + "' must be relative to the Assets folder, with '/' between folders";
    return false;
  }
  // The size test keeps a bare ".json" from being stripped to nothing.
  if (s.size() > 5 && s.substr(s.size() - 5) == ".json") s.remove_suffix(5);
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (start <= s.size()) {
    size_t end = s.find('/', start);
    if (end == std::string_view::npos) end = s.size();
    std::string_view part = s.substr(start, end - start);
    // Any ".." is refused, even in "a/../b", which would stay inside the folder.
    if (part == "..") {
      why = "resource path '" + std::string(raw) + "' leaves the Assets folder ('..' is not allowed)";
      return false;
    }
    if (!part.empty() && part != ".") parts.push_back(part);
    start = end + 1;
  }
  if (parts.empty()) {
    why = "resource path '" + std::string(raw) + "' names no file";
    return false;
  }
  // The parts are views into raw, so raw must not refer to key's own storage.
  key.clear();
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) key += '/';
    key += parts[i];
  }
  return true;
}

}  // namespace engine::assetdetail
