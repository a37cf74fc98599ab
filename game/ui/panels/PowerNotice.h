// The floating notice of a power change where it happened: "+5" in warm yellow over an eaten
// stone, "-6" in red over a cold pool or a spike, turned to face the camera. It is a pooled
// floating tip label (Prefab/PowerNotice) that plays itself once and goes back to its pool.
#pragma once
#include <string>

#include <glm/glm.hpp>

namespace power_notice {

inline constexpr const char* kPrefab = "Prefab/PowerNotice";
// Beside the contact point, to the right of the stream and clear of its height label.
inline constexpr glm::vec3 kOffset{0.0f, 1.0f, 1.4f};

// "+5", "-6", "+2.5": a sign always, one decimal only when the change has one.
std::string Format(float change);
// Plays the notice of `change` over `at`; a change of zero shows nothing.
void Show(float change, const glm::vec3& at);
// Readies `count` notices in their pool before play, so showing one clones nothing.
void Reserve(size_t count);
// Room for the state actions `count` notices register when they first show.
void ReserveStateActions(size_t count);

}  // namespace power_notice
