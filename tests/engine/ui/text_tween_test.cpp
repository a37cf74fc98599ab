// Animated text tags and letter motion; the UI tweens end exactly on their targets.
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/AnimatedText.h"
#include "engine/ui/UiTweens.h"
#include "ui_helpers.h"

using namespace engine;

namespace {

// Checks tagged text and UI tweens frame by frame on the fixture's world. Markup goes through
// AnimatedText::Parse directly, or through ShowText, which hands the plain string to the Text on
// the same node; letter offsets are then read after SetElapsed or Frame moves the clock. The tween
// tests look at a value between its ends after one frame, run enough frames to finish, then
// compare it by equality.
class TextTest : public uitest::UiTest {
 protected:
  AnimatedText* MakeAnimated() {
    Canvas* canvas = MakeCanvas();
    SceneObject* o = Node(&canvas->GameObject(), "TipLabel", {});
    o->AddComponent<Text>();
    return o->AddComponent<AnimatedText>();
  }
};

struct ParseCase {
  const char* markup;
  const char* plain;
  // One mark per letter, not per byte: "é!" is three bytes in UTF-8 but expects just "bb".
  const char* effects;  // per letter: '.' none, 'b' bounce, 'w' wave, 's' shake, 'x' bounce + wave
};

TEST(AnimatedTextParse, StripsTagsAndMarksLetters) {
  // Nested tags combine, so the b inside both bounce and wave is marked x. A closing tag with
  // nothing open is dropped, and a < with no > after it stays as text.
  const ParseCase cases[] = {
      {"<bounce>TRY AGAIN</bounce>", "TRY AGAIN", "bbbbbbbbb"},
      {"plain text", "plain text", ".........."},
      {"<b>Hi</b> <wave>yo</wave>", "Hi yo", "...ww"},
      {"<color=#FF0000>red</color>!", "red!", "...."},
      {"a < b <= c", "a < b <= c", ".........."},
      {"<bounce>a<wave>b</wave></bounce>c", "abc", "bx."},
      {"</wave>x<shake>y", "xy", ".s"},
      {"<bounce>é!</bounce>", "é!", "bb"},
      {"<unclosed", "<unclosed", "........."},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.markup);
    std::string plain;
    std::vector<std::uint8_t> fx;
    AnimatedText::Parse(c.markup, plain, fx);
    EXPECT_EQ(plain, c.plain);
    std::string got;
    // A mask outside these five turns into '?', which no expected string holds, so the comparison
    // fails.
    for (std::uint8_t f : fx)
      got += f == 0 ? '.' : f == AnimatedText::kBounce ? 'b' : f == AnimatedText::kWave ? 'w'
             : f == AnimatedText::kShake ? 's' : f == (AnimatedText::kBounce | AnimatedText::kWave) ? 'x' : '?';
    EXPECT_EQ(got, c.effects);
  }
}

TEST_F(TextTest, BounceMovesLettersInTurn) {
  AnimatedText* anim = MakeAnimated();
  anim->amplitude = 20.0f;
  anim->speed = 2.0f;
  anim->letterDelay = 0.1f;
  anim->ShowText("<bounce>TRY AGAIN</bounce>");
  Text* text = anim->GetComponent<Text>();
  EXPECT_EQ(text->text, "TRY AGAIN");
  ASSERT_EQ(text->LetterOffsets().size(), 9u);
  ASSERT_EQ(text->LetterAlpha().size(), 9u);

  // Early on only the first letters have left the line.
  anim->SetElapsed(0.15f);
  // A reference to the Text's own offsets, so each later SetElapsed shows through it. At 0.15 s
  // letter 1 has had 0.05 s of its own, giving 20 * sin(pi * 0.05 * 2), about 6.2; letter 2 waits
  // until 0.2 s.
  const auto& off = text->LetterOffsets();
  EXPECT_GT(off[0].y, 0.0f);
  EXPECT_GT(off[1].y, 0.0f);
  EXPECT_EQ(off[2].y, 0.0f);
  EXPECT_EQ(off[8].y, 0.0f);
  for (const glm::vec2& o : off) {
    EXPECT_EQ(o.x, 0.0f);
    EXPECT_LE(o.y, 20.0f + 1e-4f);
  }

  // Letter i does what letter 0 did i * letterDelay earlier.
  anim->SetElapsed(0.2f);
  const float first = off[0].y;
  EXPECT_NEAR(first, 20.0f * std::abs(std::sin(3.14159265f * 0.4f)), 1e-3f);
  for (int i = 1; i < 9; ++i) {
    anim->SetElapsed(0.2f + 0.1f * static_cast<float>(i));
    EXPECT_NEAR(off[static_cast<size_t>(i)].y, first, 1e-3f) << "letter " << i;
  }

  // Frames move it on by themselves.
  anim->SetElapsed(1.0f);
  // Has to be a copy, since off changes with the next frame.
  const std::vector<glm::vec2> before = off;
  Frame();
  EXPECT_NEAR(anim->Elapsed(), 1.0f + 1.0f / 60.0f, 1e-5f);
  EXPECT_NE(before, off);
}

TEST_F(TextTest, KeepsMovingWhileTheGameIsPausedAndPlainTextStaysStill) {
  AnimatedText* anim = MakeAnimated();
  anim->ShowText("<wave>PAUSED</wave>");
  Time::SetTimeScale(0.0f);
  Frame();
  Frame();
  EXPECT_GT(anim->Elapsed(), 0.0f);
  // The scale is static state outside the fixture's world, so the test puts it back itself.
  Time::SetTimeScale(1.0f);

  anim->ShowText("TAP TO PLAY");
  Text* text = anim->GetComponent<Text>();
  EXPECT_EQ(text->text, "TAP TO PLAY");
  EXPECT_TRUE(text->LetterOffsets().empty());
  Frame();
  EXPECT_TRUE(text->LetterOffsets().empty());
}

TEST_F(TextTest, FadeAlphaEndsExactlyOnTheTarget) {
  Canvas* canvas = MakeCanvas();
  Image* img = ImageNode(&canvas->GameObject(), "Panel", {});
  Text* label = Node(&canvas->GameObject(), "Label", {})->AddComponent<Text>();
  img->color.a = 1.0f;
  label->color.a = 0.0f;
  bool done = false;
  // OutBack runs past 0.37 before it settles, so the equality below holds only if the last step
  // lands on the target.
  tween::FadeAlpha(*img, 0.37f, 0.5f).SetEase(Ease::OutBack).OnComplete([&done] { done = true; });
  tween::FadeAlpha(*label, 1.0f, 0.25f);
  Frame();
  EXPECT_LT(img->Alpha(), 1.0f);
  EXPECT_GT(img->Alpha(), 0.37f);
  // Half a second is about 30 frames of 1/60 s; the bound of 40 ends the loop even if the callback
  // never comes.
  for (int i = 0; i < 40 && !done; ++i) Frame();
  EXPECT_TRUE(done);
  EXPECT_EQ(img->Alpha(), 0.37f);
  EXPECT_EQ(label->Alpha(), 1.0f);
  EXPECT_EQ(img->color.r, 1.0f);  // only the alpha moves
}

TEST_F(TextTest, AnchorPosSlidesTheRectAndItsTransform) {
  Canvas* canvas = MakeCanvas();
  SceneObject* o = Node(&canvas->GameObject(), "Toggle", {{0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, 0}, {100, 100}});
  auto* rt = o->GetComponent<RectTransform>();
  const TweenHandle h = tween::AnchorPos(*rt, {0, -80}, 0.2f);
  EXPECT_TRUE(Tweens::Instance().IsActive(h));
  Frame();
  const float mid = rt->AnchoredPosition().y;
  EXPECT_LT(mid, 0.0f);
  EXPECT_GT(mid, -80.0f);
  // Anchor and pivot are at the top centre, 960 above the middle of the 1920 high canvas, so the
  // slide ends at 960 - 80 = 880.
  EXPECT_FLOAT_EQ(o->GetTransform().LocalPosition().y, 960.0f + mid);
  for (int i = 0; i < 20; ++i) Frame();
  EXPECT_EQ(rt->AnchoredPosition(), glm::vec2(0, -80));
  EXPECT_FLOAT_EQ(o->GetTransform().LocalPosition().y, 880.0f);
  EXPECT_FALSE(Tweens::Instance().IsActive(h));

  // A tween on a destroyed node stops quietly.
  tween::AnchorPos(*rt, {0, 0}, 0.2f);
  world.Destroy(o);
  Frame();
  Frame();
  EXPECT_EQ(Tweens::Instance().ActiveCount(), 0);
}

}  // namespace
