// The one thin layer over the preferences store that the game's code uses.
#pragma once
#include <string>

class SaveExtend {
 public:
  static void Save(const std::string& key, int data);
  static void Save(const std::string& key, const std::string& data);
  static void Save(const std::string& key, const char* data) { Save(key, std::string(data)); }
  static void Save(const std::string& key, float data);
  static int GetInt(const std::string& key, int def = 0);
  // A saved int that must lie in [min, max]; one outside is reported and replaced by the nearest.
  static int GetIntInRange(const std::string& key, int def, int min, int max);
  static std::string GetString(const std::string& key, const std::string& def = "");
  static float GetFloat(const std::string& key, float def = 0.0f);
  static bool Exist(const std::string& key);
  // Room for a key that play will save for the first time, so that costs no allocation then.
  static void MakeRoomFor(const std::string& key);
  // Writes the store to storage now.
  static void Save();
  static void DeleteKey(const std::string& key);
  static void DeleteAll();
};
