// Tag parsing and per-letter motion of animated text.
#include "engine/ui/AnimatedText.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/core/MathUtil.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/render/Font.h"
#include "engine/ui/UiTypes.h"

namespace engine {

namespace {
// Turns tagged markup into a plain string with one flag byte per codepoint, then moves the flagged
// letters every frame. ShowText parses, hands the plain string to the Text and resets the clock;
// OnFrame advances the clock, and UpdateLetters recomputes each offset from the absolute time, so
// no error builds up between frames. plain_ has to match the string held by the Text: once they
// differ, the motion stops until the next ShowText.
[[maybe_unused]] const bool kTypesLinked = ui::detail::LinkTypes();

using math::kPi;

// Reads a tag at text[i] == '<': "<name>", "</name>" or "<name=value>". False when it is not one.
bool ReadTag(std::string_view text, size_t i, size_t& end, std::string_view& name, bool& closing) {
  size_t j = i + 1;
  closing = j < text.size() && text[j] == '/';
  if (closing) ++j;
  const size_t nameStart = j;
  while (j < text.size() && (std::isalnum(static_cast<unsigned char>(text[j])) || text[j] == '_' || text[j] == '-')) ++j;
  // The first character must be a letter, so "a < b" and "<3" stay text. name and closing may hold
  // leftovers after a false return.
  if (j == nameStart || !std::isalpha(static_cast<unsigned char>(text[nameStart]))) return false;
  name = text.substr(nameStart, j - nameStart);
  // The value is skipped, not read: "<wave=2>" acts like "<wave>". A closing tag with a value is
  // not a tag.
  if (!closing && j < text.size() && text[j] == '=') {
    while (j < text.size() && text[j] != '>' && text[j] != '<' && text[j] != '\n') ++j;
  }
  if (j >= text.size() || text[j] != '>') return false;
  end = j + 1;
  return true;
}

int EffectOf(std::string_view name) {
  std::string lower(name);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower == "bounce") return AnimatedText::kBounce;
  if (lower == "wave") return AnimatedText::kWave;
  if (lower == "shake") return AnimatedText::kShake;
  return 0;
}

// A repeatable value in [-1, 1] for a letter and a time slot.
float Jitter(std::uint32_t letter, std::uint32_t slot, std::uint32_t axis) {
  // Integer hashing gives the same jitter for the same inputs; the low 16 bits, 0 to 65535, map
  // onto -1 to 1.
  std::uint32_t h = letter * 0x9E3779B1u ^ slot * 0x85EBCA77u ^ axis * 0xC2B2AE3Du;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  return static_cast<float>(h & 0xFFFFu) / 32767.5f - 1.0f;
}
}  // namespace

// Depth is counted per effect, so tags may overlap: "<bounce>A<wave>B</bounce>C</wave>" gives
// "ABC" with flags 1, 3, 2.
void AnimatedText::Parse(std::string_view markup, std::string& plain, std::vector<std::uint8_t>& effects) {
  plain.clear();
  effects.clear();
  int depth[3] = {0, 0, 0};  // open count of bounce, wave, shake
  std::uint8_t flags = 0;
  size_t i = 0;
  while (i < markup.size()) {
    if (markup[i] == '<') {
      size_t end = 0;
      std::string_view name;
      bool closing = false;
      if (ReadTag(markup, i, end, name, closing)) {
        if (const int e = EffectOf(name)) {
          const int slot = e == kBounce ? 0 : e == kWave ? 1 : 2;
          if (closing) {
            // A stray closing tag must not go below zero, or it would cancel the next opening one.
            if (depth[slot] > 0) --depth[slot];
          } else {
            ++depth[slot];
          }
          flags = static_cast<std::uint8_t>((depth[0] > 0 ? kBounce : 0) | (depth[1] > 0 ? kWave : 0) |
                                            (depth[2] > 0 ? kShake : 0));
        }
        i = end;
        continue;
      }
    }
    // One codepoint (all its bytes) as one letter.
    const size_t start = i;
    DecodeUtf8(markup, i);
    plain.append(markup.substr(start, i - start));
    effects.push_back(flags);
  }
}

Text* AnimatedText::TargetText() {
  if (Text* t = GetComponent<Text>()) return t;
  return GameObject().AddComponent<Text>();
}

void AnimatedText::ShowText(std::string_view markup) {
  Parse(markup, plain_, effects_);
  animated_ = false;
  for (std::uint8_t f : effects_) animated_ = animated_ || f != 0;
  time_ = 0.0f;
  Text* text = TargetText();
  // Comes before UpdateLetters, which compares the Text's string with plain_ and drops the effects
  // on a mismatch.
  text->SetText(plain_);
  if (animated_)
    text->ResizeLetterEffects(effects_.size());
  else
    text->ClearLetterEffects();
  UpdateLetters();
}

void AnimatedText::SetElapsed(float seconds) {
  time_ = seconds;
  UpdateLetters();
}

void AnimatedText::OnFrame() {
  if (!animated_) return;
  time_ += unscaledTime ? Time::UnscaledDeltaTime() : Time::DeltaTime();
  UpdateLetters();
}

void AnimatedText::UpdateLetters() {
  if (!animated_) return;
  Text* text = GetComponent<Text>();
  if (!text) return;
  if (text->text != plain_) {
    // Code wrote the Text directly: the letters of the old string no longer apply.
    text->ClearLetterEffects();
    animated_ = false;
    return;
  }
  // Sizes both arrays to effects_ before the loop writes to them by index.
  text->ResizeLetterEffects(effects_.size());
  auto& offsets = text->MutableLetterOffsets();
  auto& alpha = text->MutableLetterAlpha();
  // Shake holds each random offset for 1/30 second, whatever the frame rate. Negative times are
  // clamped because converting them to unsigned is undefined.
  const auto shakeSlot = static_cast<std::uint32_t>(std::max(0.0f, time_) * 30.0f);
  for (size_t i = 0; i < effects_.size(); ++i) {
    const std::uint8_t f = effects_[i];
    glm::vec2 o(0.0f);
    // Each letter runs the same motion `letterDelay` later than the one before it, and rests
    // until its turn first comes.
    const float phase = std::max(0.0f, (time_ - static_cast<float>(i) * letterDelay) * speed);
    // With the defaults, letter 5 starts at 0.4 s; at 0.9 s its phase is 0.75 and it sits 24 *
    // sin(0.75 pi), about 17, pixels up.
    if (f & kBounce) o.y += amplitude * std::abs(std::sin(kPi * phase));
    if (f & kWave) o.y += amplitude * std::sin(2.0f * kPi * phase);
    if (f & kShake) {
      const auto letter = static_cast<std::uint32_t>(i);
      o.x += 0.25f * amplitude * Jitter(letter, shakeSlot, 0);
      o.y += 0.25f * amplitude * Jitter(letter, shakeSlot, 1);
    }
    offsets[i] = o;
    alpha[i] = 1.0f;
  }
}

}  // namespace engine
