// Game analytics: formats events as one JSON object per line and appends them to the data folder.
#include "engine/services/Analytics.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <system_error>

#include "engine/core/Log.h"

namespace engine {
namespace {
// Keeps keys in the order written, so "event" leads every line.
using Json = nlohmann::ordered_json;

std::string Dump(const Json& j) {
  // Invalid UTF-8 from a player name or a device string becomes U+FFFD instead of throwing.
  return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}
}  // namespace

Analytics& Analytics::Instance() {
  static Analytics instance;
  return instance;
}

Analytics::~Analytics() {
  if (file_) std::fclose(file_);
}

void Analytics::Initialize(const std::string& dataDir) {
  if (initialized_) {
    Log::Warn("analytics: already initialised with " + path_ + "; ignored " + dataDir);
    return;
  }
  initialized_ = true;
  if (dataDir.empty()) {
    // No data directory (a tool or test run): events stay in memory rather than landing in
    // whatever folder the process happens to run in.
    path_.clear();
    Json j;
    j["event"] = "initialize";
    j["seq"] = ++seq_;
    Append(Dump(j));
    return;
  }
  std::error_code ec;
  std::filesystem::create_directories(dataDir, ec);
  path_ = (std::filesystem::path(dataDir) / "analytics.jsonl").string();
  file_ = std::fopen(path_.c_str(), "a+e");
  if (!file_) {
    Log::Warn("analytics: cannot open " + path_ + ": " + std::strerror(errno) + "; events stay in memory");
    writeFailed_ = true;
  } else {
    const bool endsMidLine = std::fseek(file_, -1, SEEK_END) == 0 && std::fgetc(file_) != '\n';
    std::fseek(file_, 0, SEEK_END);  // a read must be followed by a seek before the next write
    if (endsMidLine) {
      // An earlier run died mid-line: end that line so this run's first event stays a whole line.
      std::fputc('\n', file_);
      std::fflush(file_);
    }
  }
  for (; written_ < lines_.size(); ++written_) WriteLine(lines_[written_]);
  Json j;
  j["event"] = "initialize";
  j["seq"] = ++seq_;
  Append(Dump(j));
}

void Analytics::SetCustomDimension01(const std::string& text) {
  Json j;
  j["event"] = "custom_dimension_01";
  j["value"] = text;
  j["seq"] = ++seq_;
  Append(Dump(j));
}

void Analytics::Event(const std::string& name, const std::string& detail) {
  Json j;
  j["event"] = name;
  if (!detail.empty()) j["detail"] = detail;
  j["seq"] = ++seq_;
  Append(Dump(j));
}

void Analytics::Append(std::string line) {
  lines_.push_back(std::move(line));
  if (initialized_) {
    WriteLine(lines_.back());
    written_ = lines_.size();
  }
}

void Analytics::WriteLine(const std::string& line) {
  if (!file_ || writeFailed_) return;
  // Flushed per line: a crash loses at most the event being written, never earlier ones.
  if (std::fwrite(line.data(), 1, line.size(), file_) != line.size() || std::fputc('\n', file_) == EOF ||
      std::fflush(file_) != 0) {
    Log::Warn("analytics: writing " + path_ + " failed: " + std::strerror(errno) + "; later events stay in memory");
    writeFailed_ = true;
  }
}

void Analytics::Reset() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  lines_.clear();
  written_ = 0;
  seq_ = 0;
  initialized_ = false;
  writeFailed_ = false;
  path_.clear();
}

}  // namespace engine
