// Log fan-out and the three standard sinks.
#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace engine {
namespace {
// Holds plain pointers and owns none of them, so a sink must be removed before it is destroyed.
// Neither this list nor g_frame has a lock, so threads working alongside the logging one should
// hold their lines.
std::vector<LogSink*>& Sinks() {
  static std::vector<LogSink*> sinks;
  return sinks;
}
std::int64_t g_frame = 0;

struct NamedColour {
  const char* name;
  int r, g, b;
};
constexpr NamedColour kNamedColours[] = {
    {"red", 255, 0, 0},      {"green", 0, 255, 0},   {"blue", 0, 0, 255},     {"yellow", 255, 235, 4},
    {"white", 255, 255, 255}, {"black", 0, 0, 0},   {"grey", 128, 128, 128}, {"gray", 128, 128, 128},
    {"cyan", 0, 255, 255},   {"magenta", 255, 0, 255}, {"orange", 255, 165, 0},
};

// Reads the first six digits and ignores any after them: "ff8000cc" gives 255, 128, 0. The outputs
// are written only once all six digits have proved valid, so a failure leaves the caller's values
// alone.
bool ParseHexColour(std::string_view hex, int& r, int& g, int& b) {
  if (hex.size() < 6) return false;
  auto nib = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  int v[6];
  for (int i = 0; i < 6; ++i) {
    v[i] = nib(hex[i]);
    if (v[i] < 0) return false;
  }
  r = v[0] * 16 + v[1];
  g = v[2] * 16 + v[3];
  b = v[4] * 16 + v[5];
  return true;
}

// Walks rich text, calling onText for plain runs and onColour/onColourEnd for colour tags.
template <class Text, class Colour, class End>
void WalkRichText(std::string_view s, Text onText, Colour onColour, End onEnd) {
  // Size, bold and italic tags are dropped without a callback. Any other tag, or a '<' with no '>'
  // after it, is passed on as plain text.
  size_t i = 0;
  while (i < s.size()) {
    if (s[i] == '<') {
      size_t close = s.find('>', i);
      if (close != std::string_view::npos) {
        std::string_view tag = s.substr(i + 1, close - i - 1);
        if (tag.rfind("color=", 0) == 0) {
          onColour(tag.substr(6));
          i = close + 1;
          continue;
        }
        if (tag == "/color") {
          onEnd();
          i = close + 1;
          continue;
        }
        if (tag.rfind("size=", 0) == 0 || tag == "/size" || tag == "b" || tag == "/b" || tag == "i" ||
            tag == "/i") {
          i = close + 1;
          continue;
        }
      }
    }
    // Searching from i + 1 steps past a '<' that proved to be no tag, so each turn makes progress.
    // "a < b" arrives as two runs, "a " and "< b".
    size_t next = s.find('<', i + 1);
    if (next == std::string_view::npos) next = s.size();
    onText(s.substr(i, next - i));
    i = next;
  }
}
}  // namespace

const char* LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warn: return "warn";
    case LogLevel::Error: return "error";
  }
  return "info";
}

void Log::Info(std::string_view text) { Write(LogLevel::Info, text); }
void Log::Warn(std::string_view text) { Write(LogLevel::Warn, text); }
void Log::Error(std::string_view text) { Write(LogLevel::Error, text); }
namespace {
// While this is set, Write stores the thread's lines here and reaches no sink. The vector belongs
// to the caller and must outlive the holding.
thread_local std::vector<Log::HeldLine>* t_held = nullptr;
}  // namespace

void Log::HoldThisThread(std::vector<HeldLine>* into) { t_held = into; }
// Goes through Write, so the calling thread must have stopped holding, or the lines are merely
// held again. Held lines carry no frame; they get the one current at this call.
void Log::WriteHeld(const std::vector<HeldLine>& lines) {
  for (const HeldLine& line : lines) Write(line.level, line.text);
}

namespace {
// The buffer lines of pieces are composed in, kept per thread.
thread_local std::string t_composed;
}  // namespace

void Log::Info(std::initializer_list<std::string_view> pieces) {
  // Taken out while written, so a sink that logs in turn gets a buffer of its own.
  std::string& kept = t_composed;
  // A moved-from string has unspecified contents, hence the clear. Handing the buffer back at the
  // end keeps its capacity for the next line.
  std::string line = std::move(kept);
  line.clear();
  for (std::string_view piece : pieces) line += piece;
  Write(LogLevel::Info, line);
  kept = std::move(line);
}
void Log::Write(LogLevel level, std::string_view text) {
  if (t_held) {
    // The text is copied because the view may point into a buffer that is reused once this call
    // returns.
    t_held->push_back({level, std::string(text)});
    return;
  }
  // Index loop: a sink may add or remove sinks while it writes.
  auto& sinks = Sinks();
  for (size_t i = 0; i < sinks.size(); ++i) sinks[i]->Write(level, text, g_frame);
}
void Log::AddSink(LogSink* sink) {
  auto& sinks = Sinks();
  // Adding a sink twice has no effect, so it does not get each line twice.
  if (std::find(sinks.begin(), sinks.end(), sink) == sinks.end()) sinks.push_back(sink);
}
void Log::RemoveSink(LogSink* sink) {
  auto& sinks = Sinks();
  sinks.erase(std::remove(sinks.begin(), sinks.end(), sink), sinks.end());
}
void Log::SetFrame(std::int64_t frame) {
  g_frame = frame;
  // The thread that counts the frames is the one that logs in play: room for its composed lines
  // from the first frame, so the first of them (a touch, in play) allocates nothing.
  if (t_composed.capacity() < 256) t_composed.reserve(256);
}
std::int64_t Log::Frame() { return g_frame; }

std::string RichTextToAnsi(std::string_view text) {
  std::string out;
  // Counts colours that are open, so a closing tag with nothing to close writes no reset.
  int depth = 0;
  WalkRichText(
      text, [&](std::string_view t) { out.append(t); },
      [&](std::string_view colour) {
        int r = 255, g = 255, b = 255;
        bool ok = false;
        if (!colour.empty() && colour[0] == '#') {
          ok = ParseHexColour(colour.substr(1), r, g, b);
        } else {
          for (const auto& c : kNamedColours)
            if (colour == c.name) {
              r = c.r, g = c.g, b = c.b, ok = true;
            }
        }
        if (ok) {
          char buf[32];
          // The longest sequence, with three components of 255, is 19 characters and fits the
          // buffer.
          std::snprintf(buf, sizeof buf, "\x1b[38;2;%d;%d;%dm", r, g, b);
          out += buf;
          ++depth;
        }
      },
      [&]() {
        if (depth > 0) {
          out += "\x1b[0m";
          --depth;
        }
      });
  // A colour left open would otherwise tint whatever the terminal prints next.
  if (depth > 0) out += "\x1b[0m";
  return out;
}

std::string StripRichText(std::string_view text) {
  std::string out;
  WalkRichText(text, [&](std::string_view t) { out.append(t); }, [](std::string_view) {}, []() {});
  return out;
}

TerminalSink::TerminalSink(bool useColour) : useColour_(useColour) {}
void TerminalSink::Write(LogLevel level, std::string_view text, std::int64_t) {
  // Warnings and errors go to stderr, so they stay visible when stdout is redirected. The flush
  // below keeps lines of the two streams in order on a shared terminal.
  std::FILE* out = level == LogLevel::Info ? stdout : stderr;
  std::string shown = useColour_ ? RichTextToAnsi(text) : StripRichText(text);
  const char* prefix = level == LogLevel::Warn ? (useColour_ ? "\x1b[33mwarning:\x1b[0m " : "warning: ")
                       : level == LogLevel::Error ? (useColour_ ? "\x1b[31merror:\x1b[0m " : "error: ")
                                                  : "";
  std::fprintf(out, "%s%s\n", prefix, shown.c_str());
  std::fflush(out);
}

// Empties an existing file. If the open fails, file_ stays null and Write quietly does nothing.
FileSink::FileSink(const std::string& path) { file_ = std::fopen(path.c_str(), "w"); }
FileSink::~FileSink() {
  if (file_) std::fclose(file_);
}
void FileSink::Write(LogLevel level, std::string_view text, std::int64_t frame) {
  if (!file_) return;
  // A view need not end in a null, so its length is passed as the precision. Rich text tags are
  // written as they are.
  std::fprintf(file_, "%lld %s %.*s\n", static_cast<long long>(frame), LogLevelName(level),
               static_cast<int>(text.size()), text.data());
  std::fflush(file_);
}

CaptureSink::CaptureSink() { Log::AddSink(this); }
// The log keeps only a pointer to this sink, so it must be taken out before the object goes.
CaptureSink::~CaptureSink() { Log::RemoveSink(this); }
void CaptureSink::Write(LogLevel level, std::string_view text, std::int64_t frame) {
  entries_.push_back({level, std::string(text), frame});
}
// Counts entries, not occurrences: a line that holds the fragment twice adds one.
int CaptureSink::Count(std::string_view fragment) const {
  int n = 0;
  for (const auto& e : entries_)
    if (e.text.find(fragment) != std::string::npos) ++n;
  return n;
}
int CaptureSink::Count(LogLevel level, std::string_view fragment) const {
  int n = 0;
  for (const auto& e : entries_)
    if (e.level == level && e.text.find(fragment) != std::string::npos) ++n;
  return n;
}

// Makes text fit for a message by writing each byte outside printable ASCII as a hex escape: a
// newline becomes \x0a. A backslash passes unchanged, so the result cannot always be turned back
// into the input.
std::string PrintableText(std::string_view text) {
  static const char* kHex = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    // Where char is signed, bytes from 0x80 up are negative and the shift would give an index
    // below the start of kHex.
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 0x20 && c < 0x7f) {
      out += ch;
    } else {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

}  // namespace engine
