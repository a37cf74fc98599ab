// The UI layout pass and queries over every canvas of a world: which canvases draw in which
// order, bringing rects and transforms up to date, and where a node by path is on the screen.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Input.h"

namespace engine {
class Canvas;
class World;
}  // namespace engine

namespace engine::ui {

// The active, enabled root canvases of `world` in draw order: sorting order, then creation order.
// Clears `out` first (its capacity is kept).
void RootCanvases(const World& world, std::vector<Canvas*>& out);

// Places each root canvas, applies safe-area fitters and syncs every anchored position with its
// transform (inactive parts of the trees too, so a panel shown later is already in place). The
// event system runs it before pointer events and the drawables are collected after it.
void Layout(World& world);
void LayoutCanvas(Canvas& canvas);
// Layout() unless it already ran in this frame of `world` through this function: the frame's
// pass before pointer events, shared by the event system and the layout system.
void LayoutOncePerFrame(World& world);
// Makes sure `world` runs the layout pass every frame (after input, before game code) even when
// no event system is attached; canvases call it when they are enabled.
void AttachLayoutSystem(World& world);

// Screen centre (pixels, origin lower left) of the UI node at `path` ("Setting/SettingBtn") below
// the active object named `rootName`; with an empty `rootName` the path's first part names the
// root object. None when an object is missing or inactive, or the node has no RectTransform.
std::optional<glm::vec2> ScreenCenterOf(World& world, std::string_view rootName, std::string_view path);
// A resolver for ScriptPlayer's "tap <ui-path>" lines: ScreenCenterOf in the world that is current
// when the tap plays, below the root object `rootName` (empty: the path names the root first).
ScriptPlayer::TapResolver MakeTapResolver(std::string rootName = {});

}  // namespace engine::ui
