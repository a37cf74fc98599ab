// Starts the analytics service when the first scene starts, and marks a device's very first
// start with the custom dimension "new_user_tag".
#pragma once
#include "engine/core/Component.h"

class GAInitializer : public engine::Component {
 protected:
  void OnStart() override;

 private:
  // Saved once the analytics service has been started on this device.
  static constexpr const char* FirstInitGAPrefKey = "FirstInitGAPrefKey";
};
