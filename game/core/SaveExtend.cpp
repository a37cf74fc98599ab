// Each operation forwards to engine::Preferences::Instance().
#include "game/core/SaveExtend.h"

#include "engine/prefs/Preferences.h"

namespace {
// Looks the instance up on each call, so no reference to the store is kept here.
engine::Preferences& Store() { return engine::Preferences::Instance(); }
}  // namespace

// Overload choice follows the argument's type: a bool or char promotes to int and lands here,
// while a double fits int and float equally and does not compile, so write 1.0f.
void SaveExtend::Save(const std::string& key, int data) { Store().SetInt(key, data); }
void SaveExtend::Save(const std::string& key, const std::string& data) { Store().SetString(key, data); }
void SaveExtend::Save(const std::string& key, float data) { Store().SetFloat(key, data); }
int SaveExtend::GetInt(const std::string& key, int def) { return Store().GetInt(key, def); }
std::string SaveExtend::GetString(const std::string& key, const std::string& def) { return Store().GetString(key, def); }
float SaveExtend::GetFloat(const std::string& key, float def) { return Store().GetFloat(key, def); }
// PendingWin::Settle also calls this for its report alone and drops the result.
int SaveExtend::GetIntInRange(const std::string& key, int def, int min, int max) {
  return Store().GetIntInRange(key, def, min, max);
}
// Tells a missing key from one saved with the default's value, which GetInt cannot.
bool SaveExtend::Exist(const std::string& key) { return Store().HasKey(key); }
void SaveExtend::MakeRoomFor(const std::string& key) { Store().MakeRoomFor(key); }
void SaveExtend::Save() { Store().Save(); }
void SaveExtend::DeleteKey(const std::string& key) { Store().DeleteKey(key); }
void SaveExtend::DeleteAll() { Store().DeleteAll(); }
