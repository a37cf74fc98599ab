// The player-like bot's looks, delays and drags.
#include "game/automation/PlayerLikeBot.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Application.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "game/lava/HeadNode.h"
#include "game/lava/Lava.h"

namespace automation {
namespace {

// The steadiest sideways slope the player aims for: steeper turns overshoot too easily.
constexpr float kSteepestAim = 0.8f;
// A reaction is never quicker than this, whatever the draw.
constexpr float kQuickestReaction = 0.1f;

}  // namespace

PlayerLikeBot::PlayerLikeBot(std::uint64_t seed, PlayerLikeOptions options)
    : like_(options), rng_(seed), routeFinder_(options.plan) {}

float PlayerLikeBot::Gaussian(float mean, float spread) {
  return std::normal_distribution<float>(mean, spread)(rng_);
}

float PlayerLikeBot::Pace() const {
  const float dt = engine::Time::UnscaledDeltaTime() > 0.0f ? engine::Time::UnscaledDeltaTime() : 1.0f / 60.0f;
  return like_.dragShare * static_cast<float>(engine::Screen::Width()) / like_.dragSeconds * dt;
}

int PlayerLikeBot::SecondsToFrames(float seconds) const {
  const float dt = engine::Time::UnscaledDeltaTime() > 0.0f ? engine::Time::UnscaledDeltaTime() : 1.0f / 60.0f;
  return std::max(1, static_cast<int>(std::lround(seconds / dt)));
}

void PlayerLikeBot::RunEnded() {
  frame_ = 0;
  nextLook_ = 0;
  dragStart_ = -1;
  dragLeft_ = 0.0f;
  dragPixels_ = 0.0f;
  repress_ = false;
}

void PlayerLikeBot::Steer(engine::World&) {
  Lava* lava = Lava::Active.Get();
  HeadNode* head = lava ? lava->head() : nullptr;
  if (!head) return;
  ++frame_;
  const float width = static_cast<float>(engine::Screen::Width());

  if (!holding_ || repress_) {
    // The finger goes down near the middle: a fresh press turns nothing.
    const glm::vec2 at = PressPoint();
    pointerX_ = at.x;
    pointerY_ = at.y;
    Press(at);
    holding_ = true;
    if (radiansPerPixel_ <= 0.0f) {
      // A first guess from the steering's step and dead zone; each drag then corrects it.
      const float pace = Pace(), deadZone = head->deadZone * width;
      const float pixelsPerStep = pace * (std::floor(deadZone / pace) + 1.0f);
      radiansPerPixel_ = head->addValue / pixelsPerStep;
    }
    if (!repress_) nextLook_ = frame_ + SecondsToFrames(like_.reactionSeconds);
    repress_ = false;
    return;
  }

  if (dragStart_ >= 0 && frame_ >= dragStart_) {
    if (dragPixels_ == 0.0f) angleAtDrag_ = head->angle;
    const float move = std::clamp(dragLeft_, -Pace(), Pace());
    const float x = pointerX_ + move;
    const float edge = like_.edgeShare * width;
    if (x < edge || x > width - edge) {
      // Out of room: lift the finger and put it down again in the middle, then drag on.
      Release();
      repress_ = true;
      return;
    }
    pointerX_ = x;
    Move({pointerX_, pointerY_});
    dragLeft_ -= move;
    dragPixels_ += std::fabs(move);
    if (std::fabs(dragLeft_) < 0.5f) {
      dragStart_ = -1;
      nextLook_ = frame_ + 1;
    }
    return;
  }

  if (dragStart_ < 0 && frame_ >= nextLook_) Decide();
}

void PlayerLikeBot::Decide() {
  Lava* lava = Lava::Active.Get();
  HeadNode* head = lava ? lava->head() : nullptr;
  if (!head) return;

  // What the last drag did teaches the feel of the steering.
  if (dragPixels_ >= 2.0f * Pace()) {
    const float felt = std::fabs(head->angle - angleAtDrag_) / dragPixels_;
    if (felt > 0.0f) radiansPerPixel_ = 0.7f * radiansPerPixel_ + 0.3f * felt;
  }
  dragPixels_ = 0.0f;

  if (!ReadLevel(view_, like_.plan, true) || !routeFinder_.Find(view_, route_)) {
    nextLook_ = frame_ + SecondsToFrames(like_.glanceSeconds);
    return;
  }

  // Head for the route a little way ahead of where the stream will be when the finger moves: a
  // player allows for the drift of the current heading over a usual reaction, not the one that
  // comes.
  const float drift = head->moveSpeed * like_.reactionSeconds;
  const float fromS = view_.headS + drift, fromZ = view_.headZ + drift * std::sin(head->angle);
  const float aim = LavaPlanner::LateralAt(route_, fromS + like_.aimAhead);
  const float slope = std::clamp((aim - fromZ) / like_.aimAhead, -kSteepestAim, kSteepestAim);
  const float turn = std::asin(slope) - head->angle;
  if (std::fabs(turn) < like_.ignoreTurn) {
    nextLook_ = frame_ + SecondsToFrames(like_.glanceSeconds);
    return;
  }

  float delay = std::max(kQuickestReaction, Gaussian(like_.reactionSeconds, like_.reactionSpread));
  if (std::uniform_real_distribution<float>(0.0f, 1.0f)(rng_) < like_.hesitateChance) {
    delay += std::exponential_distribution<float>(1.0f / like_.hesitateSeconds)(rng_);
  }
  const float misjudged = 1.0f + Gaussian(0.0f, like_.misjudgeShare);
  dragLeft_ = turn / radiansPerPixel_ * std::max(0.0f, misjudged);
  dragStart_ = frame_ + SecondsToFrames(delay);
}

}  // namespace automation
