// Developer screenshots: key 1 freezes the game's time and saves the screen as a PNG in a folder
// per screen size beside the project data ("<Product>_Screenshot/1080x1920"); key 2 lets time
// run again.
#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Input.h"

class ScreenShot : public engine::Component {
 public:
  static constexpr int kTakeKey = engine::keys::Alpha1, kRunKey = engine::keys::Alpha2;
  // The folder for the current screen size: the data path with every "/Assets" replaced by
  // "/" + product name + "_Screenshot/" + size.
  static std::string Folder();
  // "1080x1920".
  static std::string SizeText();
  // A random UUID in its 36-character lower-case form, from a generator seeded once from the
  // game's random source, so a seeded run names its files alike.
  static std::string NewUuid();

 protected:
  void OnFrame() override;

 private:
  void Take();
};
