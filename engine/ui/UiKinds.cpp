// The per-type table of UI roles.
#include "engine/ui/UiKinds.h"

#include <typeinfo>
#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SafeArea.h"

namespace engine::ui::detail {

namespace {
// Finds the UI roles of a component's dynamic type as a bit mask and remembers them for later
// calls. KindsOf probes a fixed table, and at the first empty slot it asks Classify and stores the
// answer. Entries are not removed, so an empty slot proves that the type is new.
struct Entry {
  const std::type_info* type;
  std::uint16_t kinds;
};
// Open addressing on the type_info address; a program has a few dozen component types.
constexpr std::size_t kSlots = 256;
Entry g_table[kSlots] = {};
std::vector<Entry> g_overflow;  // only if the table ever fills

std::uint16_t Classify(const Component& c) {
  std::uint16_t k = 0;
  // The tests are independent because roles overlap: an Image is also a Graphic and gets 2 | 4 =
  // 6.
  if (dynamic_cast<const RectTransform*>(&c)) k |= kRectTransform;
  if (dynamic_cast<const Graphic*>(&c)) k |= kGraphic;
  if (dynamic_cast<const Image*>(&c)) k |= kImage;
  if (dynamic_cast<const Text*>(&c)) k |= kText;
  if (dynamic_cast<const CanvasGroup*>(&c)) k |= kCanvasGroup;
  if (dynamic_cast<const Button*>(&c)) k |= kButton;
  if (dynamic_cast<const Canvas*>(&c)) k |= kCanvas;
  if (dynamic_cast<const SafeAreaFitter*>(&c)) k |= kSafeAreaFitter;
  return k;
}
}  // namespace

std::uint16_t KindsOf(const Component& c) {
  const std::type_info* t = &typeid(c);
  // The shift by 56 keeps the top 8 bits of the 64-bit product, a slot from 0 to 255, so it must
  // change together with kSlots.
  std::size_t h = (reinterpret_cast<std::uintptr_t>(t) >> 4) * 0x9E3779B97F4A7C15ull >> 56;
  for (std::size_t probe = 0; probe < kSlots; ++probe, h = (h + 1) % kSlots) {
    Entry& e = g_table[h];
    if (e.type == t) return e.kinds;
    if (!e.type) {
      e = Entry{t, Classify(c)};
      return e.kinds;
    }
  }
  for (const Entry& e : g_overflow)
    if (e.type == t) return e.kinds;
  g_overflow.push_back(Entry{t, Classify(c)});
  return g_overflow.back().kinds;
}

}  // namespace engine::ui::detail
