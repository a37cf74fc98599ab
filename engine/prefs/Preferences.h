// The player's preferences store: ints, floats and strings under string keys, kept in one file in
// the data directory. Writes go to a temporary file that is synced and renamed over the old one,
// so a crash never leaves a torn file; the last good copy is kept as a backup.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace engine {

class Preferences {
 public:
  using Value = std::variant<std::int32_t, float, std::string>;

  Preferences();
  ~Preferences();
  Preferences(const Preferences&) = delete;
  Preferences& operator=(const Preferences&) = delete;

  // The store the game uses. Until Open() it holds values in memory only.
  static Preferences& Instance();

  // Loads "<dir>/prefs.json" (creating `dir` when missing). A corrupt or truncated file is
  // reported once, kept aside as "prefs.json.corrupt", and the backup "prefs.json.bak" is used
  // when it is sound, the defaults (an empty store) otherwise. Returns false only when the folder
  // cannot be used at all (the store then stays in memory), with the reason in `problem`.
  bool Open(const std::string& dir, std::string* problem = nullptr);
  void Close();  // flushes and forgets the file (tests; the browser's page unload)
  const std::string& Path() const { return path_; }

  void SetInt(const std::string& key, std::int32_t value);
  void SetFloat(const std::string& key, float value);
  void SetString(const std::string& key, const std::string& value);
  std::int32_t GetInt(const std::string& key, std::int32_t fallback = 0) const;
  // An int that must lie in [min, max]. A saved value outside is reported, the file is kept aside
  // as "prefs.json.corrupt" (as a damaged one is), and the nearest sound value is stored instead.
  std::int32_t GetIntInRange(const std::string& key, std::int32_t fallback, std::int32_t min, std::int32_t max);
  float GetFloat(const std::string& key, float fallback = 0.0f) const;
  std::string GetString(const std::string& key, const std::string& fallback = "") const;
  bool HasKey(const std::string& key) const;
  // Makes room for `key`, not stored yet, so that setting it later (in play) and saving it
  // allocate nothing. The store's contents do not change; nothing for a key stored already.
  void MakeRoomFor(const std::string& key);
  void DeleteKey(const std::string& key);
  void DeleteAll();

  // Writes the store to its file now (no-op in memory-only mode). True on success.
  bool Save();
  // Writes only when something changed since the last write; the world calls it once a frame.
  bool SaveIfDirty();
  bool Dirty() const { return dirty_; }
  // Called after every write that replaced the file, e.g. so the browser copies it to its
  // persistent storage. Empty for none.
  void SetSavedHook(std::function<void()> hook) { savedHook_ = std::move(hook); }

  // Drops every value, the file binding and the saved hook without writing (a fresh store).
  void Reset();

  // Told of each file step of a save once it succeeded ("write", "fsync", "rename" with
  // "from -> to"), with the path; empty for none. Tests check the order of the steps with it.
  using FileTrace = std::function<void(const std::string& step, const std::string& path)>;
  static void SetFileTrace(FileTrace trace);

  static constexpr int kFormatVersion = 1;

 private:
  void MarkChanged();
  // The value of `key` to be set: the stored one, else one made in the room for it, else a new one.
  Value& Slot(const std::string& key);
  void Forget();  // values and file binding gone, nothing written

  std::map<std::string, Value> values_;
  // Entries made ahead for keys to be set later (MakeRoomFor), each with its key.
  std::vector<std::map<std::string, Value>::node_type> room_;
  std::string dir_;
  std::string path_;
  bool dirty_ = false;
  // The file at path_ is known to be sound (we loaded or wrote it), so it may become the backup.
  bool fileSound_ = false;
  // The last write failed: warn once, and let SaveIfDirty wait for the next change before retrying
  // so a full or broken disk does not cost a failed write every frame.
  bool saveFailed_ = false;
  bool backupWarned_ = false;
  std::function<void()> savedHook_;
  // What a save reuses (the document, its text, the files' paths) while a file is bound.
  struct Writer;
  std::unique_ptr<Writer> writer_;
};

}  // namespace engine
