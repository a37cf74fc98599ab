// Aspect-ratio classes. The bounds are strict 32-bit floats, so a ratio exactly on a bound falls
// through to Normal.
#include "game/framework/DeviceInfo.h"

#include "engine/core/Application.h"

DeviceInfo::DeviceType DeviceInfo::CurrentDevice() { return Classify(engine::Screen::Width(), engine::Screen::Height()); }

DeviceInfo::DeviceType DeviceInfo::Classify(int width, int height) {
  const float r = static_cast<float>(height) / static_cast<float>(width);
  if (r > 1.3f && r < 1.4f) return DeviceType::iPad;
  if (r > 1.7f && r < 1.8f) return DeviceType::Normal;
  if (r > 1.8f && r < 2.1f) return DeviceType::AndroidNarrow;
  if (r > 2.1f && r < 2.2f) return DeviceType::iPhoneX;
  if (r > 2.2f) return DeviceType::SuperNarrow;
  if (r == 1.25f) return DeviceType::Ads;
  return DeviceType::Normal;
}

bool DeviceInfo::IsEditor() { return engine::Application::IsEditor(); }
