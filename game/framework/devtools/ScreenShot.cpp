// Developer screenshots.
#include "game/framework/devtools/ScreenShot.h"

#include <cstdint>
#include <filesystem>
#include <random>
#include <system_error>

#include "engine/core/Application.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/core/Input.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/ScreenshotQueue.h"
#include "game/framework/Extend.h"

namespace {
// Seeded on first use by one draw from the shared source; dropped with the world, so each test
// world (and each seeded run) starts the same sequence.
std::mt19937_64* g_uuids = nullptr;
// The comma expression drops the hook call's result and yields true, so initialising this constant
// registers the hook before any world is reset.
const bool kResetRegistered = (engine::World::AddResetHook([] {
                                 delete g_uuids;
                                 // Null makes the next NewUuid build and seed a new generator
                                 // instead of using the deleted one.
                                 g_uuids = nullptr;
                               }),
                               true);

std::string ReplaceAll(std::string s, const std::string& from, const std::string& to) {
  // The search resumes after the inserted text, so a `to` that contains `from` is not replaced
  // again; `from` must not be empty.
  for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
  return s;
}
}  // namespace

std::string ScreenShot::SizeText() {
  return std::to_string(engine::Screen::Width()) + "x" + std::to_string(engine::Screen::Height());
}

std::string ScreenShot::Folder() {
  // With product "Foo" at 1080x1920, "/x/Assets" becomes "/x/Foo_Screenshot/1080x1920"; a path
  // without "/Assets" comes back unchanged.
  return ReplaceAll(engine::Application::DataPath(), "/Assets",
                    "/" + engine::Application::ProductName() + "_Screenshot/" + SizeText());
}

std::string ScreenShot::NewUuid() {
  if (!g_uuids) g_uuids = new std::mt19937_64(engine::Random::NextU32());
  std::uint8_t b[16];
  for (int i = 0; i < 16; i += 8) {
    const std::uint64_t v = (*g_uuids)();
    // Shifting takes the low byte first whatever the machine's byte order, so a seed gives the
    // same name everywhere.
    for (int k = 0; k < 8; ++k) b[i + k] = static_cast<std::uint8_t>(v >> (8 * k));
  }
  // Only the high half changes: 0xAB becomes 0x4B.
  b[6] = static_cast<std::uint8_t>((b[6] & 0x0F) | 0x40);  // version 4: random
  b[8] = static_cast<std::uint8_t>((b[8] & 0x3F) | 0x80);  // the standard variant
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(36);
  for (int i = 0; i < 16; ++i) {
    // Dashes before these bytes give groups of 8-4-4-4-12 digits.
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    out += kHex[b[i] >> 4];
    out += kHex[b[i] & 15];
  }
  return out;
}

void ScreenShot::OnFrame() {
  // With both keys pressed in one frame, the second check wins and time runs on.
  if (engine::Input::GetKeyDown(kTakeKey)) Take();
  if (engine::Input::GetKeyDown(kRunKey)) engine::Time::SetTimeScale(1.0f);
}

void ScreenShot::Take() {
  engine::Time::SetTimeScale(0.0f);
  const std::string size = SizeText();
  const std::string folder = Folder();
  const std::string file = size + "_" + NewUuid() + ".png";
  namespace fs = std::filesystem;
  // The error code keeps file system failures from throwing; one ends the count early, and the
  // screenshot is still requested.
  std::error_code ec;
  fs::create_directories(folder, ec);
  int files = 0;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec)) ++files;
  engine::ScreenshotQueue::Request(folder + "/" + file);
  // The files were counted before the request, so one is added for the new picture.
  Extend::Log("***截图成功:" + file + "  |***存放路径" + folder + "  |***该尺寸数量" + std::to_string(files + 1));
}

EMBER_REGISTER(ScreenShot) { engine::reflect::Register<ScreenShot, engine::Component>("ScreenShot", "ScreenShot"); }
