// The preferences store: typed values kept in "<dir>/prefs.json", written atomically (temp file,
// fsync, rename, folder fsync) with the previous good file kept as "prefs.json.bak".
#include "engine/prefs/Preferences.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <optional>
#include <nlohmann/json.hpp>
#include <system_error>
#include <vector>

#include "engine/core/Log.h"

namespace engine {
namespace {

// The document type the rest of the engine reads its files with (one type keeps the browser's
// download small); the file is still written in key order, as values_ is sorted.
using Json = nlohmann::ordered_json;

constexpr const char* kFileName = "prefs.json";
// A preferences file is a few kilobytes; anything far larger is not ours and is not read whole.
constexpr std::size_t kMaxFileBytes = 4u * 1024u * 1024u;

std::string ErrnoText(int err) { return std::strerror(err); }

// The file steps a save takes, each told to the trace (if any) once it succeeded, so a test can
// check their order: write, sync, rename, folder sync.
Preferences::FileTrace& Trace() {
  static Preferences::FileTrace trace;
  return trace;
}
void Traced(const char* step, const std::string& path) {
  if (Trace()) Trace()(step, path);
}
int SyncFile(int fd, const std::string& path) {
  const int r = ::fsync(fd);
  if (r == 0) Traced("fsync", path);
  return r;
}
int RenameFile(const std::string& from, const std::string& to) {
  const int r = ::rename(from.c_str(), to.c_str());
  if (r == 0 && Trace()) Trace()("rename", from + " -> " + to);
  return r;
}

// Reads a whole file. Returns false with `missing` set when it does not exist, or with `error`
// describing why it could not be read.
bool ReadWholeFile(const std::string& path, std::string& out, bool& missing, std::string& error) {
  missing = false;
  out.clear();
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) {
      missing = true;
    } else {
      error = "cannot be opened: " + ErrnoText(errno);
    }
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    error = "is not a regular file";
    ::close(fd);
    return false;
  }
  if (static_cast<std::uint64_t>(st.st_size) > kMaxFileBytes) {
    error = "is too large (" + std::to_string(st.st_size) + " bytes)";
    ::close(fd);
    return false;
  }
  char buf[8192];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = "cannot be read: " + ErrnoText(errno);
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    out.append(buf, static_cast<std::size_t>(n));
    if (out.size() > kMaxFileBytes) {
      error = "is too large";
      ::close(fd);
      return false;
    }
  }
  ::close(fd);
  return true;
}

// Writes `data` to `path` (created or truncated) and makes it durable before returning.
bool WriteDurable(const std::string& path, const std::string& data, std::string& error) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    error = "cannot create " + path + ": " + ErrnoText(errno);
    return false;
  }
  bool ok = true;
  for (std::size_t done = 0; ok && done < data.size();) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      error = "cannot write " + path + ": " + ErrnoText(n < 0 ? errno : EIO);
    } else {
      done += static_cast<std::size_t>(n);
    }
  }
  if (ok) Traced("write", path);
  if (ok && SyncFile(fd, path) != 0) {
    ok = false;
    error = "cannot sync " + path + ": " + ErrnoText(errno);
  }
  if (::close(fd) != 0 && ok) {
    ok = false;
    error = "cannot close " + path + ": " + ErrnoText(errno);
  }
  if (!ok) ::unlink(path.c_str());
  return ok;
}

bool SyncFolder(const std::string& dir, std::string& error) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    error = "cannot open folder " + dir + ": " + ErrnoText(errno);
    return false;
  }
  bool ok = true;
  if (SyncFile(fd, dir) != 0 && errno != EINVAL && errno != ENOTSUP) {
    ok = false;
    error = "cannot sync folder " + dir + ": " + ErrnoText(errno);
  }
  ::close(fd);
  return ok;
}

// Points "<path>.bak" at the current, known-good file. A hard link costs no copy and the old
// contents stay untouched, because the main file is only ever replaced by rename, never rewritten.
// `bak` and `bakTmp` are the backup's path and its temporary file's.
bool KeepBackup(const std::string& path, const std::string& bak, const std::string& bakTmp, std::string& error) {
  ::unlink(bakTmp.c_str());
  if (::link(path.c_str(), bakTmp.c_str()) != 0) {
    // File systems without hard links get a durable copy instead.
    std::string data, readError;
    bool missing = false;
    if (!ReadWholeFile(path, data, missing, readError)) {
      if (missing) return true;  // nothing to keep
      error = path + " " + readError;
      return false;
    }
    if (!WriteDurable(bakTmp, data, error)) return false;
  }
  if (RenameFile(bakTmp, bak) != 0) {
    error = "cannot rename " + bakTmp + ": " + ErrnoText(errno);
    ::unlink(bakTmp.c_str());
    return false;
  }
  return true;
}

// The outcome of reading one preferences file.
struct Loaded {
  std::map<std::string, Preferences::Value> values;
  std::vector<std::string> skipped;  // keys whose entry had an unknown or wrong type
  int format = 0;
};

// Describes a JSON parse failure in player-facing words: a cut-off file says so plainly.
std::string DescribeParseError(const Json::parse_error& e, const std::string& text) {
  if (text.empty()) return "it is empty";
  // The parser counts the end of input as one more byte read, so only a cut-off file errs past it.
  if (e.byte > text.size()) {
    return "it is truncated (ends after " + std::to_string(text.size()) + " bytes)";
  }
  std::string what = e.what();
  // Drop the library's "[json.exception.parse_error.101] " prefix.
  if (auto close = what.find("] "); what.rfind("[json.exception", 0) == 0 && close != std::string::npos) {
    what = what.substr(close + 2);
  }
  return "it is not valid JSON (" + what + ")";
}

// Reads one typed entry: {"int": 3}, {"float": 0.5} or {"string": "x"}.
bool ParseEntry(const Json& entry, Preferences::Value& out) {
  if (!entry.is_object() || entry.size() != 1) return false;
  const auto it = entry.begin();
  const std::string& type = it.key();
  const Json& v = it.value();
  if (type == "int") {
    if (v.is_number_integer()) {
      if (v.is_number_unsigned()) {
        auto u = v.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) return false;
        out = static_cast<std::int32_t>(u);
        return true;
      }
      auto i = v.get<std::int64_t>();
      if (i < std::numeric_limits<std::int32_t>::min() || i > std::numeric_limits<std::int32_t>::max())
        return false;
      out = static_cast<std::int32_t>(i);
      return true;
    }
    return false;
  }
  if (type == "float") {
    if (!v.is_number()) return false;
    double d = v.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return false;
    out = static_cast<float>(d);
    return true;
  }
  if (type == "string") {
    if (!v.is_string()) return false;
    out = v.get<std::string>();
    return true;
  }
  return false;
}

// Parses a preferences file. Returns false with `problem` set when the file as a whole is unusable.
bool ParseFile(const std::string& text, Loaded& out, std::string& problem) {
  Json doc;
  try {
    doc = Json::parse(text);
  } catch (const Json::parse_error& e) {
    problem = DescribeParseError(e, text);
    return false;
  } catch (const std::exception& e) {
    problem = std::string("it cannot be parsed (") + e.what() + ")";
    return false;
  }
  if (!doc.is_object()) {
    problem = "it is not a preferences file (the top level is not an object)";
    return false;
  }
  auto format = doc.find("format");
  if (format == doc.end() || !format->is_number_integer() || format->get<std::int64_t>() < 1 ||
      format->get<std::int64_t>() > std::numeric_limits<int>::max()) {
    problem = "it has no valid \"format\" version";
    return false;
  }
  out.format = static_cast<int>(format->get<std::int64_t>());
  auto values = doc.find("values");
  if (values == doc.end() || !values->is_object()) {
    problem = "it has no \"values\" object";
    return false;
  }
  for (const auto& [key, entry] : values->items()) {
    Preferences::Value v;
    if (ParseEntry(entry, v)) {
      out.values[key] = std::move(v);
    } else {
      out.skipped.push_back(key);
    }
  }
  std::sort(out.skipped.begin(), out.skipped.end());  // named in key order, as they are written
  return true;
}

std::string JoinKeys(const std::vector<std::string>& keys) {
  std::string s;
  for (const auto& k : keys) {
    if (!s.empty()) s += ", ";
    s += '"' + k + '"';
  }
  return s;
}

// The entry of one value in the document, changed in place when its type stays.
void SetEntry(Json& entry, const Preferences::Value& value) {
  const char* type = std::holds_alternative<std::int32_t>(value) ? "int"
                     : std::holds_alternative<float>(value)      ? "float"
                                                                 : "string";
  if (!entry.is_object() || entry.size() != 1 || !entry.contains(type)) entry = Json::object();
  Json& slot = entry[type];
  if (const auto* i = std::get_if<std::int32_t>(&value)) {
    slot = *i;
  } else if (const auto* f = std::get_if<float>(&value)) {
    slot = *f;
  } else if (slot.is_string()) {
    slot.get_ref<std::string&>() = std::get<std::string>(value);  // keeps the string's room
  } else {
    slot = std::get<std::string>(value);
  }
}

}  // namespace

// What a save reuses: the document (kept in step with the values, so an unchanged key costs no
// new entry), the text it is written into (keeping its room) with the library's writer bound to
// it, and the paths of the files a save touches. A save of keys written before allocates nothing.
struct Preferences::Writer {
  explicit Writer(const std::string& path) : tmp(path + ".tmp"), bak(path + ".bak"), bakTmp(bak + ".tmp") {}

  // Brings the document in step with `values` (done as the file is opened, so the first save in
  // play finds the entries of the keys loaded). The entries are in key order, as `values` is:
  // with the same keys each entry is changed in place; with other keys the document made ahead
  // for them (MakeRoomFor) is taken, else the entries are made anew.
  void Sync(const std::map<std::string, Value>& values) {
    if (!SameKeys(doc, values, nullptr)) {
      if (withRoom && SameKeys(*withRoom, values, nullptr)) {
        // The old document is kept, not destroyed here: the library's destruction of a document
        // with entries allocates.
        std::swap(doc, *withRoom);
        roomKey.clear();
      } else {
        doc = Document(values, nullptr);
      }
    }
    Json::object_t& entries = doc["values"].get_ref<Json::object_t&>();
    auto entry = entries.begin();
    for (const auto& [key, value] : values) SetEntry((entry++)->second, value);
    if (roomKey.empty()) return;
    if (values.count(roomKey) != 0) {  // set, and saved along with other new keys
      roomKey.clear();
    } else if (!SameKeys(*withRoom, values, &roomKey)) {
      // Keys came or went since the room was made: it is made again, now rather than in play.
      withRoom = Document(values, &roomKey);
    }
  }

  // A document with the keys of `values` and `key` (an int's entry: the type keys set in play
  // have), for the save that first has `key`; kept in step as other keys come and go.
  void MakeRoomFor(const std::string& key, const std::map<std::string, Value>& values) {
    roomKey = key;
    withRoom = Document(values, &key);
  }

  // The document's text, as Json::dump(1, '\t', false, replace) makes it, with a newline.
  const std::string& Compose(const std::map<std::string, Value>& values) {
    Sync(values);
    text.clear();
    // Invalid UTF-8 in a string becomes U+FFFD instead of making the whole file unwritable.
    out.dump(doc, true, false, 1);
    text += '\n';
    return text;
  }

  const std::string tmp, bak, bakTmp;

 private:
  // Whether the document's entries are those of `values` (and `extra`, when given), in order.
  static bool SameKeys(const Json& document, const std::map<std::string, Value>& values, const std::string* extra) {
    const Json::object_t& entries = document["values"].get_ref<const Json::object_t&>();
    const bool withExtra = extra != nullptr && values.count(*extra) == 0;
    if (entries.size() != values.size() + (withExtra ? 1 : 0)) return false;
    auto entry = entries.begin();
    bool placed = !withExtra;
    for (const auto& [key, value] : values) {
      if (!placed && *extra < key) {
        if ((entry++)->first != *extra) return false;
        placed = true;
      }
      if ((entry++)->first != key) return false;
    }
    return placed || entry->first == *extra;
  }
  // The document of `values`, with `extra` (when given, and not among them) in its place.
  static Json Document(const std::map<std::string, Value>& values, const std::string* extra) {
    Json made = {{"format", kFormatVersion}, {"values", Json::object()}};
    Json::object_t& entries = made["values"].get_ref<Json::object_t&>();
    bool placed = extra == nullptr || values.count(*extra) != 0;
    for (const auto& [key, value] : values) {
      if (!placed && *extra < key) {
        entries.emplace(*extra, Json{{"int", 0}});
        placed = true;
      }
      SetEntry(entries.emplace(key, Json::object()).first->second, value);
    }
    if (!placed) entries.emplace(*extra, Json{{"int", 0}});
    return made;
  }

  std::optional<Json> withRoom;  // the document once `roomKey` is set (then the one it replaced)
  std::string roomKey;
  Json doc = {{"format", kFormatVersion}, {"values", Json::object()}};
  std::string text;
  nlohmann::detail::serializer<Json> out{nlohmann::detail::output_adapter<char>(text), '\t',
                                         Json::error_handler_t::replace};
};

Preferences::Preferences() = default;
Preferences::~Preferences() = default;

void Preferences::SetFileTrace(FileTrace trace) { Trace() = std::move(trace); }

Preferences& Preferences::Instance() {
  static Preferences instance;
  return instance;
}

bool Preferences::Open(const std::string& dir, std::string* openProblem) {
  if (!path_.empty()) Close();

  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (!std::filesystem::is_directory(dir)) {
    std::string why;
    if (dir.empty()) why = "no folder was given";
    else if (std::filesystem::exists(dir)) why = "it is not a folder";
    else why = "it cannot be created" + (ec ? ": " + ec.message() : std::string());
    const std::string text = "cannot use folder " + dir + " (" + why + ")";
    Log::Warn("prefs: " + text + "; keeping preferences in memory only");
    if (openProblem) *openProblem = text;
    return false;
  }

  const std::string path = (std::filesystem::path(dir) / kFileName).string();
  const std::string bak = path + ".bak";
  // Left over from a write that was cut short; the real file is still whole.
  ::unlink((path + ".tmp").c_str());
  ::unlink((bak + ".tmp").c_str());

  Loaded loaded;
  bool loadedOk = false;
  bool fromBackup = false;
  std::string text, problem;
  bool missing = false;
  if (ReadWholeFile(path, text, missing, problem)) {
    loadedOk = ParseFile(text, loaded, problem);
  }

  if (!loadedOk && !missing) {
    // Keep the damaged file aside before anything can overwrite it, so it can still be looked at
    // or repaired by hand.
    const std::string corrupt = path + ".corrupt";
    if (::rename(path.c_str(), corrupt.c_str()) != 0) {
      const std::string text = path + " is unusable: " + problem + "; it cannot be moved aside (" + ErrnoText(errno) + ")";
      Log::Warn("prefs: " + text + ", so it is left untouched and preferences stay in memory only");
      if (openProblem) *openProblem = text;
      return false;
    }
    std::string bakText, bakProblem;
    bool bakMissing = false;
    Loaded fromBak;
    std::string outcome;
    if (ReadWholeFile(bak, bakText, bakMissing, bakProblem) && ParseFile(bakText, fromBak, bakProblem)) {
      loaded = std::move(fromBak);
      loadedOk = fromBackup = true;
      outcome = "restored the backup " + bak;
    } else if (bakMissing) {
      outcome = "there is no backup, starting with defaults";
    } else {
      outcome = "the backup " + bak + " is unusable too (" + bakProblem + "), starting with defaults";
    }
    Log::Warn("prefs: " + path + " is unusable: " + problem + "; kept it as " + corrupt + " and " + outcome);
  } else if (missing) {
    // The main file only goes missing between keeping a corrupt file aside and the next write;
    // the backup then still holds the player's progress.
    std::string bakText, bakProblem;
    bool bakMissing = false;
    Loaded fromBak;
    if (ReadWholeFile(bak, bakText, bakMissing, bakProblem) && ParseFile(bakText, fromBak, bakProblem)) {
      loaded = std::move(fromBak);
      loadedOk = fromBackup = true;
      Log::Info("prefs: " + path + " is missing; restored the backup " + bak);
    } else if (!bakMissing) {
      Log::Warn("prefs: " + path + " is missing and the backup " + bak + " is unusable (" + bakProblem +
                "); starting with defaults");
    }
  }

  if (loadedOk) {
    if (!loaded.skipped.empty()) {
      Log::Warn("prefs: " + std::string(fromBackup ? bak : path) + ": skipped " +
                std::to_string(loaded.skipped.size()) + " entr" + (loaded.skipped.size() == 1 ? "y" : "ies") +
                " of unknown or wrong type: " + JoinKeys(loaded.skipped));
    }
    if (loaded.format > kFormatVersion) {
      Log::Warn("prefs: " + std::string(fromBackup ? bak : path) + " was written by a newer version (format " +
                std::to_string(loaded.format) + "); reading the values this version understands");
    }
  }

  // Values set before Open (memory-only mode) are kept only where the file has no value: the
  // saved progress always wins over whatever ran before the file was read.
  bool pending = false;
  for (auto& [key, value] : values_) {
    if (loaded.values.emplace(key, std::move(value)).second) pending = true;
  }
  values_ = std::move(loaded.values);
  dir_ = dir;
  path_ = path;
  writer_ = std::make_unique<Writer>(path_);
  writer_->Sync(values_);
  for (const auto& node : room_) writer_->MakeRoomFor(node.key(), values_);
  fileSound_ = loadedOk && !fromBackup;
  saveFailed_ = false;
  backupWarned_ = false;
  // A restored backup is written back as the main file at the next save.
  dirty_ = pending || fromBackup;
  return true;
}

void Preferences::Close() {
  SaveIfDirty();
  Forget();
}

void Preferences::Forget() {
  values_.clear();
  dir_.clear();
  path_.clear();
  writer_.reset();
  room_.clear();
  dirty_ = false;
  fileSound_ = false;
  saveFailed_ = false;
  backupWarned_ = false;
}

void Preferences::MarkChanged() {
  dirty_ = true;
  saveFailed_ = false;
}

Preferences::Value& Preferences::Slot(const std::string& key) {
  auto found = values_.find(key);
  if (found != values_.end()) return found->second;
  for (auto it = room_.begin(); it != room_.end(); ++it) {
    if (it->key() != key) continue;
    auto node = std::move(*it);
    room_.erase(it);
    return values_.insert(std::move(node)).position->second;
  }
  return values_[key];
}

void Preferences::MakeRoomFor(const std::string& key) {
  if (values_.count(key) != 0) return;
  for (const auto& node : room_)
    if (node.key() == key) return;
  std::map<std::string, Value> made;
  made.emplace(key, Value{});
  room_.push_back(made.extract(made.begin()));
  if (writer_) writer_->MakeRoomFor(key, values_);
}

void Preferences::SetInt(const std::string& key, std::int32_t value) {
  Slot(key) = value;
  MarkChanged();
}

void Preferences::SetFloat(const std::string& key, float value) {
  // JSON has no NaN or infinity; storing one would turn the entry into garbage on the next load.
  if (!std::isfinite(value)) {
    Log::Warn("prefs: ignored a non-finite float for \"" + key + "\"");
    return;
  }
  Slot(key) = value;
  MarkChanged();
}

void Preferences::SetString(const std::string& key, const std::string& value) {
  Slot(key) = value;
  MarkChanged();
}

std::int32_t Preferences::GetInt(const std::string& key, std::int32_t fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  if (const auto* v = std::get_if<std::int32_t>(&it->second)) return *v;
  return fallback;
}

std::int32_t Preferences::GetIntInRange(const std::string& key, std::int32_t fallback, std::int32_t min,
                                        std::int32_t max) {
  const std::int32_t value = GetInt(key, fallback);
  if (value >= min && value <= max) return value;
  const std::int32_t nearest = value < min ? min : max;
  std::string kept = "the store was not read from a file";
  if (!path_.empty()) {
    // A hard link keeps the file as it is now: the main file is only ever replaced by rename.
    const std::string corrupt = path_ + ".corrupt";
    ::unlink(corrupt.c_str());
    std::string error;
    if (::link(path_.c_str(), corrupt.c_str()) == 0) {
      kept = "kept the file as " + corrupt;
    } else {
      std::string data, readError;
      bool missing = false;
      if (ReadWholeFile(path_, data, missing, readError) && WriteDurable(corrupt, data, error))
        kept = "kept the file as " + corrupt;
      else
        kept = "could not keep the file aside (" + (error.empty() ? readError : error) + ")";
    }
  }
  Log::Warn("prefs: \"" + key + "\" = " + std::to_string(value) + " is out of range (" + std::to_string(min) + " to " +
            std::to_string(max) + "); " + kept + " and using " + std::to_string(nearest));
  SetInt(key, nearest);
  return nearest;
}

float Preferences::GetFloat(const std::string& key, float fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  if (const auto* v = std::get_if<float>(&it->second)) return *v;
  return fallback;
}

std::string Preferences::GetString(const std::string& key, const std::string& fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  if (const auto* v = std::get_if<std::string>(&it->second)) return *v;
  return fallback;
}

bool Preferences::HasKey(const std::string& key) const { return values_.count(key) != 0; }

void Preferences::DeleteKey(const std::string& key) {
  if (values_.erase(key) != 0) MarkChanged();
}

void Preferences::DeleteAll() {
  if (!values_.empty()) {
    values_.clear();
    MarkChanged();
  }
}

bool Preferences::Save() {
  if (path_.empty()) {
    dirty_ = false;
    return true;
  }

  Writer& w = *writer_;
  const std::string& text = w.Compose(values_);

  std::string error;
  const std::string& tmp = w.tmp;
  bool ok = WriteDurable(tmp, text, error);
  if (ok && fileSound_) {
    // Without a fresh backup the older one (or none) stays; the rename below is still atomic, so
    // the new values are worth more than stopping here.
    std::string backupError;
    if (!KeepBackup(path_, w.bak, w.bakTmp, backupError) && !backupWarned_) {
      Log::Warn("prefs: cannot keep a backup of " + path_ + ": " + backupError);
      backupWarned_ = true;
    }
  }
  if (ok && RenameFile(tmp, path_) != 0) {
    error = "cannot rename " + tmp + ": " + ErrnoText(errno);
    ok = false;
  }
  if (!ok) ::unlink(tmp.c_str());
  // The rename may already be in place, so the folder sync failing is reported but the new file
  // still counts as the current one.
  bool renamed = ok;
  if (ok && !SyncFolder(dir_, error)) ok = false;

  if (renamed) {
    fileSound_ = true;
    dirty_ = false;
    if (savedHook_) savedHook_();
  }
  if (!ok) {
    if (!saveFailed_) Log::Warn("prefs: saving " + path_ + " failed: " + error);
    saveFailed_ = true;
    return false;
  }
  saveFailed_ = false;
  return true;
}

bool Preferences::SaveIfDirty() {
  if (!dirty_) return true;
  if (saveFailed_) return false;  // retried once something changes, or by an explicit Save()
  return Save();
}

void Preferences::Reset() {
  savedHook_ = nullptr;
  Forget();
}

}  // namespace engine
