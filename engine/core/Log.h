// The engine's log: info, warning and error lines handed to any number of sinks.
// Texts keep their rich-text colour tags; a sink decides how to show them.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warn, Error };

const char* LogLevelName(LogLevel level);  // "info", "warn", "error"

class LogSink {
 public:
  virtual ~LogSink() = default;
  virtual void Write(LogLevel level, std::string_view text, std::int64_t frame) = 0;
};

class Log {
 public:
  static void Info(std::string_view text);
  static void Warn(std::string_view text);
  static void Error(std::string_view text);
  static void Write(LogLevel level, std::string_view text);
  // An info line made of `pieces` one after another, joined in a buffer kept per thread, so a
  // line composed during play allocates nothing once the buffer has grown.
  static void Info(std::initializer_list<std::string_view> pieces);

  // Sinks are not owned; remove a sink before it dies.
  static void AddSink(LogSink* sink);
  static void RemoveSink(LogSink* sink);
  // A worker thread's lines: from this call on, what this thread writes is kept in `into`, in
  // order, instead of reaching the sinks (which belong to the main thread); the main thread
  // writes them out with WriteHeld at a point of its choosing. Null ends the holding.
  struct HeldLine {
    LogLevel level;
    std::string text;
  };
  static void HoldThisThread(std::vector<HeldLine>* into);
  static void WriteHeld(const std::vector<HeldLine>& lines);
  // The frame number written with every line (the world sets it once per frame).
  static void SetFrame(std::int64_t frame);
  static std::int64_t Frame();
};

// Terminal sink: colour tags become ANSI colours, size tags are dropped.
class TerminalSink : public LogSink {
 public:
  explicit TerminalSink(bool useColour);
  void Write(LogLevel level, std::string_view text, std::int64_t frame) override;

 private:
  bool useColour_;
};

// File sink: "<frame> <level> <text>" one line a message, the text exactly as written.
class FileSink : public LogSink {
 public:
  explicit FileSink(const std::string& path);
  ~FileSink() override;
  bool IsOpen() const { return file_ != nullptr; }
  void Write(LogLevel level, std::string_view text, std::int64_t frame) override;

 private:
  std::FILE* file_ = nullptr;
};

// Keeps every line in memory for tests; registers itself while alive.
class CaptureSink : public LogSink {
 public:
  struct Entry {
    LogLevel level;
    std::string text;
    std::int64_t frame;
  };
  CaptureSink();
  ~CaptureSink() override;
  CaptureSink(const CaptureSink&) = delete;
  CaptureSink& operator=(const CaptureSink&) = delete;

  void Write(LogLevel level, std::string_view text, std::int64_t frame) override;
  const std::vector<Entry>& Entries() const { return entries_; }
  // Number of lines that contain `fragment` (at the given level, or any level).
  int Count(std::string_view fragment) const;
  int Count(LogLevel level, std::string_view fragment) const;
  bool Contains(std::string_view fragment) const { return Count(fragment) > 0; }
  void Clear() { entries_.clear(); }

 private:
  std::vector<Entry> entries_;
};

// Converts "<color=#RRGGBB>x</color>" and "<color=name>" tags to ANSI escapes and drops size tags.
std::string RichTextToAnsi(std::string_view text);
// Removes every rich-text tag, leaving the plain text.
std::string StripRichText(std::string_view text);
// Outside text made safe to echo to a terminal: bytes outside printable ASCII become \xNN, so a
// file of random bytes named in a message cannot move the cursor or change the terminal.
std::string PrintableText(std::string_view text);

}  // namespace engine
