// The utilities every part of the game calls: logging with rich-text colour and size tags, short
// forms of scene-object operations over the current world, resource loading by path, the size of
// a mesh object, a readable copy of a texture and the abbreviation of long numbers.
#pragma once
#include <charconv>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/assets/Assets.h"
#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Texture.h"

namespace ORVEX::UIFramework {
class UIComponent;
}  // namespace ORVEX::UIFramework

class Extend {
 public:
  // ---- logging and rich text ----------------------------------------------------------------

  // The text form of `message` at information, warning and error level.
  template <class M>
  static void Log(const M& message) { engine::Log::Info(ToText(message)); }
  template <class M>
  static void Warn(const M& message) { engine::Log::Warn(ToText(message)); }
  template <class M>
  static void Error(const M& message) { engine::Log::Error(ToText(message)); }

  // "<color=" + color + ">" + str + "</color>"; `color` is a name or "#RRGGBB", used unchanged.
  static std::string Colorful(std::string_view str, const std::string& color);
  // "<color=#RRGGBB>" + str + "</color>": each channel clamped to 0..1, times 255, rounded half
  // to even; alpha is not written.
  static std::string Colorful(std::string_view str, const glm::vec4& color);
  // "<size={size}>{str}</size>".
  static std::string Size(std::string_view str, int size);
  // At most four leading digits and a suffix per group of three: "1234567" -> "1.234M".
  // Digits are cut, never rounded.
  static std::string ShortNumStr(std::string num);

  // The colours the framework's log lines use.
  static inline const glm::vec4 Red{1.0f, 0.0f, 0.0f, 1.0f};                         // FF0000
  static inline const glm::vec4 Green{0.0f, 1.0f, 0.0f, 1.0f};                       // 00FF00
  static inline const glm::vec4 Yellow{1.0f, 0.92156863f, 0.015686275f, 1.0f};       // FFEB04
  static inline const glm::vec4 Grey{0.5f, 0.5f, 0.5f, 1.0f};                        // 808080

  // ---- scene objects (all in engine::World::Current()) ----------------------------------------

  // The transform of the active object tagged "Player", cached until that object is destroyed;
  // nullptr when there is none.
  static engine::Transform* Player();

  // Keeps `go` (its whole tree) across the loading of another scene.
  static engine::SceneObject* DontDestory(engine::SceneObject* go);

  // A clone named exactly like `obj`; nullptr for nullptr.
  static engine::SceneObject* Instantiate(const engine::SceneObject* obj);
  // The same, placed at a world position and rotation.
  static engine::SceneObject* Instantiate(const engine::SceneObject* obj, const glm::vec3& position,
                                          const glm::quat& rotation);
  // Clones the object holding `com` and returns the clone's matching component.
  template <class T>
    requires std::is_base_of_v<engine::Component, T>
  static T* Instantiate(const T* com) {
    if (!com) return nullptr;
    engine::World* w = engine::World::Current();
    const engine::SceneObject& src = com->GameObject();
    engine::SceneObject* clone = w->Instantiate(src);
    return MatchingComponent(src, *clone, com);
  }
  template <class T>
    requires std::is_base_of_v<engine::Component, T>
  static T* Instantiate(const T* com, const glm::vec3& position, const glm::quat& rotation) {
    T* c = Instantiate(com);
    if (c) c->GetTransform().SetPositionAndRotation(position, rotation);
    return c;
  }

  // Destroys `obj` and its children at the end of the frame in which `time` seconds have passed.
  static void Destory(engine::SceneObject* obj, float time = 0);
  template <class T>
    requires std::is_base_of_v<engine::Component, T>
  static void Destory(T* com, float time = 0) {
    if (com) Destory(&com->GameObject(), time);
  }

  // Puts `child` under `parent` (nullptr: top level). A UI element keeps its local values (as
  // elements placed under a canvas need); anything else keeps where it is in the world.
  static engine::SceneObject* SetParent(engine::SceneObject* child, engine::SceneObject* parent, bool isUI = false);
  template <class T, class P>
    requires std::is_base_of_v<engine::Component, T> && std::is_base_of_v<engine::Component, P>
  static T* SetParent(T* child, P* parent, bool isUI = false) {
    if (child) child->GetTransform().SetParent(parent ? &parent->GetTransform() : nullptr, !isUI);
    return child;
  }

  // The component T of the descendant at `path` ("a/b", relative to `parent`); nullptr when the
  // path names no descendant or it has no T.
  template <class T>
  static T* GetComponent(const engine::SceneObject* parent, std::string_view path) {
    if (!parent) return nullptr;
    engine::Transform* t = parent->GetTransform().Find(path);
    return t ? t->Object().GetComponent<T>() : nullptr;
  }
  template <class T>
  static T* GetComponent(const engine::Component* parent, std::string_view path) {
    return parent ? GetComponent<T>(&parent->GameObject(), path) : nullptr;
  }

  // The resource of type T stored under `path`: a prefab root (SceneObject), a component on a
  // prefab root, or a data asset; nullptr when there is none.
  template <class T>
  static T* Load(std::string_view path) {
    return engine::Assets::Instance().Load<T>(path);
  }

  // ---- meshes and textures ----------------------------------------------------------------

  // Installed by the render layer: the bounding-box size of the object's mesh in its own units;
  // false when it has no mesh.
  static inline std::function<bool(const engine::SceneObject&, glm::vec3& size)> meshBounds;

  // The mesh's bounding-box size times the object's world scale; zero without a mesh (or before
  // the render layer has installed meshBounds).
  static glm::vec3 GetSize(const engine::SceneObject& obj);
  static glm::vec3 GetSize(const engine::Transform& obj) { return GetSize(obj.Object()); }

  // A new readable RGBA texture of the same size with the pixels of `texture`, drawn through a
  // temporary render target; the active render target is left as it was.
  static engine::Texture TextureToTexture2D(const engine::Texture& texture);

  // ---- canvas conversions (built with the UI in game/ui/ExtendCanvas.cpp: they read its root) ----

  // A screen point (pixels from the lower left, z ignored) as a point of the UI root's rect,
  // relative to its centre. The screen is halved in whole pixels first.
  static glm::vec2 ScreenToUGUI(const glm::vec3& screenpos);
  // A world point seen by the camera tagged "MainCamera", as a point of the UI root's rect
  // relative to its centre (the screen halved exactly).
  static glm::vec2 WorldToUGUI(const glm::vec3& position);
  // The component T on the layout copy of a panel.
  template <class T>
    requires std::is_base_of_v<engine::Component, T>
  static T* GetComponent(const ORVEX::UIFramework::UIComponent* com) {
    engine::SceneObject* o = PanelObject(com);
    return o ? o->GetComponent<T>() : nullptr;
  }

  // The text form the log uses: strings as they are, numbers in their shortest exact form as
  // plain decimals (100000, 0.0001: never an exponent), "True"/"False", anything else through
  // operator<<.
  template <class M>
  static std::string ToText(const M& m) {
    if constexpr (std::is_convertible_v<const M&, std::string_view>) {
      return std::string(std::string_view(m));
    } else if constexpr (std::is_same_v<M, bool>) {
      return m ? "True" : "False";
    } else if constexpr (std::is_floating_point_v<M>) {
      // Room for the longest plain double (about 310 digits before the point).
      char buf[400];
      auto r = std::to_chars(buf, buf + sizeof buf, m, std::chars_format::fixed);
      return std::string(buf, r.ptr);
    } else if constexpr (std::is_arithmetic_v<M>) {
      char buf[64];
      auto r = std::to_chars(buf, buf + sizeof buf, m);
      return std::string(buf, r.ptr);
    } else {
      std::ostringstream s;
      s << m;
      return s.str();
    }
  }

 private:
  static engine::SceneObject* PanelObject(const ORVEX::UIFramework::UIComponent* com);

  template <class T>
  static T* MatchingComponent(const engine::SceneObject& src, engine::SceneObject& clone, const T* com) {
    // Same position among the components, so an object with two T returns the right one.
    const auto& a = src.Components();
    const auto& b = clone.Components();
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
      if (a[i].get() == com) return dynamic_cast<T*>(b[i].get());
    return clone.GetComponent<T>();
  }
};
