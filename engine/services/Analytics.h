// Game analytics: named events written as JSON lines to "<dataDir>/analytics.jsonl". Lines carry a
// sequence number instead of a clock so runs stay reproducible.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace engine {

class Analytics {
 public:
  static Analytics& Instance();
  ~Analytics();

  // Opens the log for appending and writes the events recorded before it, then an "initialize"
  // event. A second call is ignored.
  void Initialize(const std::string& dataDir);
  bool Initialized() const { return initialized_; }

  // {"event":"custom_dimension_01","value":text,"seq":n}
  void SetCustomDimension01(const std::string& text);
  // {"event":name,"detail":detail,"seq":n}; "detail" is left out when empty.
  void Event(const std::string& name, const std::string& detail = "");

  // Closes the file and forgets every line and the sequence.
  void Reset();
  // Every line recorded this run, in order, without the newline.
  const std::vector<std::string>& Lines() const { return lines_; }
  const std::string& Path() const { return path_; }

 private:
  void Append(std::string line);
  void WriteLine(const std::string& line);

  std::vector<std::string> lines_;
  std::size_t written_ = 0;  // lines_[0..written_) are in the file (or were dropped on error)
  std::int64_t seq_ = 0;
  bool initialized_ = false;
  bool writeFailed_ = false;
  std::string path_;
  std::FILE* file_ = nullptr;
};

}  // namespace engine
