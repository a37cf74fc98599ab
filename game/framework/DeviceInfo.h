// The device class of the screen, from its aspect ratio (height / width), which the start-up
// sequence uses to adapt the UI.
#pragma once
#include <cstdint>

class DeviceInfo {
 public:
  enum class DeviceType : std::int32_t {
    iPad = 0,
    Normal = 1,
    AndroidNarrow = 2,
    iPhoneX = 3,
    SuperNarrow = 4,
    Ads = 5,
  };

  // Of engine::Screen's current size.
  static DeviceType CurrentDevice();
  // The same rule for any size (a portrait screen has height > width).
  static DeviceType Classify(int width, int height);
  // True inside an editor; the game runs on its own, so always false here.
  static bool IsEditor();
};
