// Rich text, number abbreviation and the scene-object shortcuts of Extend.
#include "game/framework/Extend.h"

#include <algorithm>
#include <cmath>

namespace {
engine::Ref<engine::SceneObject> g_player;

// Indexed by the number of whole groups of three digits after the first digit, 0 to 23;
// ShortNumStr's bound must change with the length of this table.
const char* const kSuffixes[] = {"",  "K", "M",  "B",  "t",  "q",  "Q",  "S", "O", "n", "d",  "U",
                                 "D", "T", "Qt", "Qd", "Sd", "St", "N",  "v", "c", "AM", "PM", "Af"};

int Channel(float v) {
  // Clamping keeps the result in 0..255, which fits two hex digits. For example 0.5 gives 127.5,
  // which rounds to 128, written as 80.
  const float c = std::clamp(v, 0.0f, 1.0f) * 255.0f;
  return static_cast<int>(std::nearbyint(c));  // default rounding: halves to even
}
}  // namespace

std::string Extend::Colorful(std::string_view str, const std::string& color) {
  std::string out;
  // The 16 is the exact length of the fixed tag text: 7 for the opening, 1 for the bracket and 8
  // for the closing tag.
  out.reserve(str.size() + color.size() + 16);
  out += "<color=";
  out += color;
  out += '>';
  out += str;
  out += "</color>";
  return out;
}

std::string Extend::Colorful(std::string_view str, const glm::vec4& color) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string code = "#";
  for (float v : {color.r, color.g, color.b}) {
    const int c = Channel(v);
    code += kHex[(c >> 4) & 15];
    code += kHex[c & 15];
  }
  return Colorful(str, code);
}

std::string Extend::Size(std::string_view str, int size) {
  return "<size=" + std::to_string(size) + ">" + std::string(str) + "</size>";
}

// Counts characters, so it expects plain digits without sign or point. "12345" has a = 4, r = 1
// and k = 2, giving "12" and "34", hence "12.34K".
std::string Extend::ShortNumStr(std::string num) {
  const int a = static_cast<int>(num.size()) - 1;  // digits after the first
  if (a > 2) {
    const int r = a % 3;
    const int k = r + 1;  // digits before the point
    std::string f = num.substr(static_cast<size_t>(k), static_cast<size_t>(3 - r));
    std::string decimal;
    // Trailing zeros of the fraction go, leading ones stay: "1200" becomes "1.2K", "1050" becomes
    // "1.05K" and "1000" just "1K".
    if (f != "0" && f != "00" && f != "000") {
      if (f.size() == 2 && f[1] == '0') f = f.substr(0, 1);
      if (f.size() == 3 && f[2] == '0') {
        f = f.substr(0, 2);
        if (f[1] == '0') f = f.substr(0, 1);
      }
      decimal = "." + f;
    }
    num = num.substr(0, static_cast<size_t>(k)) + decimal;
  }
  const int g = a / 3;  // -1 / 3 == 0 for the empty string
  // The bound is tested before the table is read; numbers of 73 digits or more get "E".
  num += g > 23 ? "E" : kSuffixes[g];
  return num;
}

engine::Transform* Extend::Player() {
  engine::SceneObject* p = g_player.Get();
  // An object waiting to be destroyed still has a live handle, so it is checked separately. A
  // failed search is not remembered: the next call searches again.
  if (!p || p->IsDestroyPending()) {
    engine::World* w = engine::World::Current();
    p = w ? w->FindWithTag("Player") : nullptr;
    g_player = p;
  }
  return p ? &p->GetTransform() : nullptr;
}

engine::SceneObject* Extend::DontDestory(engine::SceneObject* go) {
  // The flag is set on the root, so passing a child keeps its whole tree; the object passed in is
  // what comes back.
  if (go) go->GetTransform().Root()->Object().SetPersistent(true);
  return go;
}

engine::SceneObject* Extend::Instantiate(const engine::SceneObject* obj) {
  if (!obj) return nullptr;
  engine::SceneObject* clone = engine::World::Current()->Instantiate(*obj);
  clone->SetName(obj->Name());
  return clone;
}

engine::SceneObject* Extend::Instantiate(const engine::SceneObject* obj, const glm::vec3& position,
                                         const glm::quat& rotation) {
  engine::SceneObject* clone = Instantiate(obj);
  if (clone) clone->GetTransform().SetPositionAndRotation(position, rotation);
  return clone;
}

void Extend::Destory(engine::SceneObject* obj, float time) {
  if (obj) engine::World::Current()->Destroy(obj, time);
}

engine::SceneObject* Extend::SetParent(engine::SceneObject* child, engine::SceneObject* parent, bool isUI) {
  // The last argument asks to keep the world placement, hence the negated isUI.
  if (child) child->GetTransform().SetParent(parent ? &parent->GetTransform() : nullptr, !isUI);
  return child;
}

glm::vec3 Extend::GetSize(const engine::SceneObject& obj) {
  glm::vec3 size(0.0f);
  // Tests the hook first, since calling an empty std::function throws.
  if (!meshBounds || !meshBounds(obj, size)) return glm::vec3(0.0f);
  return size * obj.GetTransform().LossyScale();
}

engine::Texture Extend::TextureToTexture2D(const engine::Texture& texture) {
  engine::Texture result(texture.width, texture.height, false);
  // Remembered before Blit and SetActive can change it, to be restored below.
  engine::RenderTexture* previous = engine::RenderTexture::Active();
  engine::RenderTexture* temp = engine::RenderTexture::GetTemporary(texture.width, texture.height, 32);
  engine::Blit(texture, *temp);
  // ReadPixels copies from the active target, so temp must be active by then.
  engine::RenderTexture::SetActive(temp);
  result.ReadPixels(0, 0, temp->width, temp->height, 0, 0);
  result.Apply();
  // Restored before temp is released, so a released target is never left active.
  engine::RenderTexture::SetActive(previous);
  engine::RenderTexture::ReleaseTemporary(temp);
  return result;
}
