// The screen that says why the game cannot be played.
#include "game/boot/MessageScreen.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/Input.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace game {
namespace {
constexpr float kFontSize = 52.0f;  // reference pixels of the canvas (1080 x 1920)
constexpr float kMargin = 80.0f;    // on each side

// Breaks `text` at spaces into lines no wider than `width` (a single longer word keeps its line).
std::string WrapToWidth(const std::string& text, const engine::Font& font, float width) {
  std::string line, out;
  // Words as a stream reads them: runs of anything but white space.
  const auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  for (auto at = text.begin(); at != text.end();) {
    at = std::find_if_not(at, text.end(), space);
    if (at == text.end()) break;
    const auto end = std::find_if(at, text.end(), space);
    const std::string word(at, end);
    at = end;
    const std::string longer = line.empty() ? word : line + " " + word;
    if (!line.empty() && font.Measure(longer, kFontSize).x > width) {
      out += line + "\n";
      line = word;
    } else {
      line = longer;
    }
  }
  return out + line;
}
}  // namespace

bool MessageScreen::Init(bool headless, int width, int height, const std::string& fontPath,
                         const std::string& message) {
  message_ = message;
  if (!font_.LoadFile(fontPath)) return false;  // logged by the font
  engine::Screen::SetSize(width, height);
  if (!frames_.Init(headless, width, height, fontPath)) return false;
  world_.AddSystem(&frames_);

  engine::SceneObject* root = world_.CreateObject("[Message]");
  root->AddComponent<engine::RectTransform>();
  root->AddComponent<engine::Canvas>();
  engine::SceneObject* label = world_.CreateObject("Text", &root->GetTransform());
  text_ = label->AddComponent<engine::Text>();
  text_->fontSize = kFontSize;
  text_->alignment = engine::TextAlignment::MiddleCenter;
  engine::RectTransform* rect = text_->GetRectTransform();
  rect->SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
  rect->sizeDelta = {-2.0f * kMargin, -2.0f * kMargin};
  Fit();
  return true;
}

MessageScreen::~MessageScreen() {
  world_.RemoveSystem(&frames_);
  frames_.Shutdown();
}

void MessageScreen::Fit() {
  auto* canvas = text_->GetRectTransform()->GetCanvas();
  const float width = (canvas ? canvas->RootSize().x : 1080.0f) - 2.0f * kMargin;
  shown_ = WrapToWidth(message_, font_, width);
  text_->SetText(shown_);
}

void MessageScreen::Draw() {
  world_.Tick(1.0f / 60.0f);
  // A window's new size comes through the input queue, as in play; the next frame is drawn at it.
  if (const auto size = engine::Input::NewScreenSize()) Resize(size->x, size->y);
}

void MessageScreen::Resize(int width, int height) {
  engine::Screen::SetSize(width, height);
  frames_.Resize(width, height);
  Fit();
}

}  // namespace game
