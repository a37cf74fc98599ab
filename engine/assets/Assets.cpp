// Loading of prefab, scene and data asset files (JSON) into template objects, live objects and
// assets. Every field is written through the type registry's field descriptors; references are
// collected while a file is built and resolved once the whole file exists, so they may point
// forwards. A load either succeeds whole or leaves nothing behind and logs one error that names
// the file, the JSON path of the value and what was expected. The formats are described in
// docs/data-formats.md.
#include "engine/assets/Assets.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "engine/assets/AssetText.h"
#include "engine/core/Application.h"
#include "engine/core/Clone.h"
#include "engine/core/Curve.h"
#include "engine/core/FileText.h"
#include "engine/core/Log.h"
#include "engine/core/MathUtil.h"
#include "engine/core/World.h"
#include "engine/core/TypeRegistry.h"

namespace engine {
namespace {

// Ordered so that members are visited, and the first error found, in file order.
using Json = nlohmann::ordered_json;
using reflect::EnumInfo;
using reflect::FieldInfo;
using reflect::FieldKind;
using reflect::TypeInfo;
using reflect::TypeKind;
using reflect::TypeRegistry;

// Upper bound for "layer" in BuildObject. The error text there spells out 0..31 by hand, so change
// the two together.
constexpr int kMaxLayer = 31;

// Raised inside a load and caught at its top; never leaves the Assets API.
struct LoadError {
  std::string where;    // JSON path ("prefab.components[1].power"), or "line:column" for syntax
  std::string message;  // what was expected
  // Selects the layout in Format: true joins `where` to the file name as "file:3:14: ...", false
  // puts it after as "file: prefab.name: ...".
  bool position = false;
};

// Being noreturn, it lets readers use a value straight after the check with no fallback return.
// Whatever exists when it throws must already have an owner: a unique_ptr, or `built_` for
// Rollback.
[[noreturn]] void Fail(const std::string& where, const std::string& message) { throw LoadError{where, message}; }

// The empty path stands for the document itself, so a field of a data asset reads "power" and not
// ".power".
std::string Member(const std::string& path, const std::string& key) { return path.empty() ? key : path + "." + key; }
std::string Element(const std::string& path, size_t i) { return path + "[" + std::to_string(i) + "]"; }

// "a string", "an array of 2", ... for "expected X, got Y".
std::string Got(const Json& v) {
  // Numbers are quoted with their value and arrays with their length, so a short vector is
  // reported as "expected [x, y, z] (3 numbers), got an array of 2".
  switch (v.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return "a bool";
    case Json::value_t::string: return "a string";
    case Json::value_t::array: return "an array of " + std::to_string(v.size());
    case Json::value_t::object: return "an object";
    case Json::value_t::number_float: return "the number " + v.dump();
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return "the number " + v.dump();
    default: return "a value";
  }
}
// For places where a number of whatever value is wrong, so quoting the value would mislead. Other
// kinds read as in Got, array length included.
std::string GotKind(const Json& v) { return v.is_number() ? "a number" : Got(v); }

// A missing key gives nullptr, but a key holding JSON null gives a pointer to that null value, so
// "name": null reaches ReadString and is refused instead of counting as left out. The pointer is
// into the document and lives no longer than it.
const Json* Find(const Json& obj, const char* key) {
  auto it = obj.find(key);
  return it == obj.end() ? nullptr : &*it;
}

// ---- plain values ----------------------------------------------------------------------------

float ReadFloat(const Json& v, const std::string& path) {
  if (!v.is_number()) Fail(path, "expected a number, got " + GotKind(v));
  // Read as double so the range can be tested before narrowing: 1e39 is a finite double but
  // exceeds FLT_MAX (about 3.4e38), and converting it to float would be undefined.
  const double d = v.get<double>();
  if (!std::isfinite(d) || std::fabs(d) > FLT_MAX) Fail(path, "the number " + v.dump() + " is out of range for a float");
  return static_cast<float>(d);
}

// Accepts the three ways the parser stores a number. `lo` and `hi` are inclusive, and `hi` must
// not be negative because it is also compared as unsigned. `what` completes "expected ..." in the
// errors.
std::int64_t ReadInteger(const Json& v, const std::string& path, std::int64_t lo, std::int64_t hi, const char* what) {
  std::int64_t n = 0;
  // Must come before the is_number_integer test, which is true for unsigned numbers as well.
  if (v.is_number_unsigned()) {
    const std::uint64_t u = v.get<std::uint64_t>();
    // Compared while still unsigned: 18446744073709551615 cast to int64 first would turn into -1
    // and could pass the range check below.
    if (u > static_cast<std::uint64_t>(hi)) Fail(path, std::string("expected ") + what + ", got " + v.dump() + " (out of range)");
    n = static_cast<std::int64_t>(u);
  } else if (v.is_number_integer()) {
    n = v.get<std::int64_t>();
  } else if (v.is_number_float()) {
    const double d = v.get<double>();
    // A whole number written as a float is fine: 2.0 becomes 2, while 2.5 differs from its floor
    // and is refused.
    if (!(std::floor(d) == d) || d < static_cast<double>(lo) || d > static_cast<double>(hi))
      Fail(path, std::string("expected ") + what + ", got " + Got(v));
    n = static_cast<std::int64_t>(d);
  } else {
    Fail(path, std::string("expected ") + what + ", got " + GotKind(v));
  }
  // Catches signed values outside the range and unsigned ones below `lo`; the unsigned branch has
  // tested only the upper end.
  if (n < lo || n > hi) Fail(path, std::string("expected ") + what + ", got " + v.dump() + " (out of range)");
  return n;
}

int ReadInt(const Json& v, const std::string& path) {
  return static_cast<int>(ReadInteger(v, path, INT32_MIN, INT32_MAX, "an integer"));
}

bool ReadBool(const Json& v, const std::string& path) {
  if (!v.is_boolean()) Fail(path, "expected true or false, got " + GotKind(v));
  return v.get<bool>();
}

std::string ReadString(const Json& v, const std::string& path) {
  if (!v.is_string()) Fail(path, "expected a string, got " + GotKind(v));
  return v.get<std::string>();
}

// Reads exactly N numbers, or a hex string when `colour` is set and N is 3 or 4. N also indexes
// `kShapes`, whose first two entries are blank because sizes 0 and 1 are not used.
template <int N>
glm::vec<N, float> ReadVec(const Json& v, const std::string& path, bool colour) {
  static const char* const kShapes[] = {"", "", "[x, y]", "[x, y, z]", "[x, y, z, w]"};
  if (colour && v.is_string() && N >= 3) {
    const std::string s = v.get<std::string>();
    glm::vec4 c;
    int digits = 0;
    // Eight digits carry an alpha that a three-component field has no place for, so they are
    // refused rather than dropped. Six digits suit both sizes, with alpha 1 when N is 4.
    if (!assetdetail::ParseHexColour(s, c, digits) || (N == 3 && digits == 8))
      Fail(path, "'" + s + "' is not a colour (expected " + std::string(N == 3 ? "\"#RRGGBB\"" : "\"#RRGGBB\" or \"#RRGGBBAA\"") + ")");
    glm::vec<N, float> out;
    for (int i = 0; i < N; ++i) out[i] = c[i];
    return out;
  }
  if (!v.is_array() || v.size() != static_cast<size_t>(N)) {
    std::string want = std::string("expected ") + kShapes[N] + " (" + std::to_string(N) + " numbers)";
    if (colour && N == 4) want += " or \"#RRGGBBAA\"";
    if (colour && N == 3) want += " or \"#RRGGBB\"";
    Fail(path, want + ", got " + GotKind(v));
  }
  glm::vec<N, float> out;
  // Each element is read under its own path, so a bad third number of "position" is reported at
  // "position[2]".
  for (int i = 0; i < N; ++i) out[i] = ReadFloat(v[static_cast<size_t>(i)], Element(path, static_cast<size_t>(i)));
  return out;
}

glm::quat ReadEuler(const Json& v, const std::string& path) {
  // The length is tested here although ReadVec tests it again, so that the message speaks of Euler
  // angles in degrees instead of a plain vector.
  if (!v.is_array() || v.size() != 3) Fail(path, "expected Euler angles [x, y, z] in degrees, got " + GotKind(v));
  return math::EulerToQuat(ReadVec<3>(v, path, false));
}

Curve ReadCurve(const Json& v, const std::string& path) {
  // A bare number goes to the one-value constructor and skips the key checks. An empty array is
  // accepted too and adds no keys.
  if (v.is_number()) return Curve(ReadFloat(v, path));
  if (!v.is_array()) Fail(path, "expected a curve ([[time, value], ...] or a number), got " + GotKind(v));
  Curve c;
  for (size_t i = 0; i < v.size(); ++i) {
    const Json& k = v[i];
    const std::string kp = Element(path, i);
    if (!k.is_array() || k.size() != 2) Fail(kp, "expected a curve key [time, value], got " + GotKind(k));
    Curve::Key key{ReadFloat(k[0], Element(kp, 0)), ReadFloat(k[1], Element(kp, 1))};
    // Only a step back in time is refused, so two keys may share a time: 0, 1, 1 passes, while 0,
    // 1, 0.5 fails at element 2 and quotes both times.
    if (!c.Keys().empty() && key.time < c.Keys().back().time)
      Fail(kp, "curve keys must be in time order (" + k[0].dump() + " comes after " + v[i - 1][0].dump() + ")");
    c.Keys().push_back(key);
  }
  return c;
}

// The field's own enum description wins over the registry's. Null means no names are known, and
// ReadEnum then accepts integers only.
const EnumInfo* EnumOf(const FieldInfo& f) {
  if (f.enumInfo) return f.enumInfo;
  const TypeInfo* t = TypeRegistry::Instance().Find(f.refType);
  return t ? t->enumInfo : nullptr;
}

// Used for error texts only, hence the plain "enum" when the type is not registered.
std::string EnumName(const FieldInfo& f) {
  const TypeInfo* t = TypeRegistry::Instance().Find(f.refType);
  return t ? t->name : "enum";
}

// The enum's real type is unknown here, so the value is cut to the width and its bytes are copied.
// 200 in a one-byte enum is stored as 0xC8, which an unsigned underlying type reads back as 200
// and a signed one as -56.
void WriteEnum(void* addr, int size, std::int64_t value) {
  switch (size) {
    case 1: { const auto x = static_cast<std::int8_t>(value); std::memcpy(addr, &x, 1); break; }
    case 2: { const auto x = static_cast<std::int16_t>(value); std::memcpy(addr, &x, 2); break; }
    case 8: { std::memcpy(addr, &value, 8); break; }
    default: { const auto x = static_cast<std::int32_t>(value); std::memcpy(addr, &x, 4); break; }
  }
}

void ReadEnum(const FieldInfo& f, void* addr, const Json& v, const std::string& path) {
  const EnumInfo* info = EnumOf(f);
  // Unexpected sizes are treated as 4, matching the default case of WriteEnum, so the range
  // checked and the bytes written agree.
  const int size = f.enumSize == 1 || f.enumSize == 2 || f.enumSize == 8 ? f.enumSize : 4;
  // Unsigned underlying types may use the upper half as well, so accept both readings.
  const std::int64_t lo = size == 8 ? INT64_MIN : -(std::int64_t{1} << (8 * size - 1));
  // For one byte the range is -128..255, for two -32768..65535. Eight bytes take the int64 limits
  // directly, as a shift by 64 would be undefined.
  const std::int64_t hi = size == 8 ? INT64_MAX : (std::int64_t{1} << (8 * size)) - 1;
  if (v.is_string()) {
    const std::string name = v.get<std::string>();
    int value = 0;
    // A failed lookup lists the registered members in the message; without registered names, the
    // message asks for an integer instead.
    if (!info || !info->ValueOf(name, value)) {
      std::string members;
      if (info)
        for (const auto& m : info->members) members += (members.empty() ? "" : ", ") + m.first;
      Fail(path, "'" + name + "' is not a member of " + EnumName(f) +
                     (info ? " (expected one of " + members + " or an integer)" : " (its names are not registered; use an integer)"));
    }
    WriteEnum(addr, size, value);
    return;
  }
  // Tested before ReadInteger so that the message names the enum and mentions that member names
  // work too.
  if (!v.is_number()) Fail(path, "expected a member name of " + EnumName(f) + " or an integer, got " + GotKind(v));
  WriteEnum(addr, size, ReadInteger(v, path, lo, hi, "an enum value"));
}

// ---- references ------------------------------------------------------------------------------

// What a Ref field may point at, from its target type.
enum class Target { SceneObject, Component, Asset, Any };

// The base types are matched by typeid first, and the registry is asked only for others. The
// answer steers what Resolve loads and which error it gives; whether a target really fits is
// settled by setRef.
Target TargetOf(const FieldInfo& f) {
  if (f.refType == typeid(SceneObject)) return Target::SceneObject;
  if (f.refType == typeid(Component)) return Target::Component;
  if (f.refType == typeid(Asset)) return Target::Asset;
  if (const TypeInfo* t = TypeRegistry::Instance().Find(f.refType)) {
    if (t->kind == TypeKind::Component) return Target::Component;
    if (t->kind == TypeKind::Asset) return Target::Asset;
  }
  return Target::Any;  // Object, or a type the registry does not know: setRef decides
}

// Names for error messages. The last resort, type_index::name(), is implementation-defined text
// and may be hard to read.
std::string TypeNameOf(std::type_index t) {
  if (t == typeid(SceneObject)) return "SceneObject";
  if (t == typeid(Component)) return "Component";
  if (t == typeid(Asset)) return "Asset";
  if (t == typeid(Object)) return "Object";
  if (const TypeInfo* info = TypeRegistry::Instance().Find(t)) return info->name;
  return t.name();
}

// typeid on the reference yields the dynamic type, so a component is described by its concrete
// type and not as "Object".
std::string DescribeObject(const Object& o) {
  if (auto* so = dynamic_cast<const SceneObject*>(&o)) return so->IsTemplate() ? "prefab object" : "SceneObject";
  return TypeNameOf(typeid(o));
}

// Checks the form only. "#" and "asset:" alone are too short to pass, so Resolve can rely on a
// character after '#' and on at least one after the six of "asset:".
bool IsRefText(const Json& v) {
  if (v.is_null()) return true;
  if (!v.is_string()) return false;
  const std::string& s = v.get_ref<const std::string&>();
  return (s.size() > 1 && s[0] == '#') || (s.size() > 6 && s.compare(0, 6, "asset:") == 0);
}

constexpr const char* kRefForms = "a reference (\"#id\", \"#id/Type\", \"asset:Path\" or null)";

// Takes the first component, in the object's own order, that is of `type` or derived from it.
// Components whose type is not registered are passed over.
Component* FindComponentOfType(const SceneObject& o, const TypeInfo& type) {
  for (const auto& c : o.Components())
    if (const TypeInfo* t = TypeRegistry::Instance().Find(typeid(*c)); t && t->IsA(type)) return c.get();
  return nullptr;
}

// A new instance of a registered type; a constructor that throws fails the load at `path`.
std::unique_ptr<Reflected> Create(const TypeInfo& t, const std::string& path) {
  try {
    // The result stays in this unique_ptr until the caller has checked with dynamic_cast that it
    // is the expected kind; only then is it released to its final owner.
    return std::unique_ptr<Reflected>(t.create());
  } catch (const std::exception& e) {
    Fail(path, "creating a " + t.name + " failed: " + e.what());
  }
}

// Reads a file whole; false when it is missing or not a regular file.
bool ReadRegularFile(const std::string& name, std::string& out) {
  // With an error_code the query reports a missing file as false instead of throwing.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(name, ec)) return false;
  return ReadFileText(name, out);
}

// Parses with comments allowed; a repeated key (usually a copy-paste slip that would silently
// drop one of the values) is an error like a syntax error.
Json ParseDocument(std::string_view text) {
  // One open array or object. `index` counts finished elements, which makes it the index of the
  // element being read; `key` is the latest member name; `keys` holds the names seen so far in
  // this object.
  struct Frame {
    bool array = false;
    size_t index = 0;
    std::string key;
    std::unordered_set<std::string> keys;
  };
  std::vector<Frame> frames;
  // Only the first repeat is kept, and it is reported after parsing ends. A syntax error later in
  // the text therefore takes precedence, since it throws before this is looked at.
  std::optional<std::pair<std::string, std::string>> duplicate;  // path, key
  // Called after each scalar and each closed container, so an enclosing array moves on by one: in
  // [5, {...}] the 5 raises the index to 1, the right index for the object.
  auto completed = [&] {
    if (!frames.empty() && frames.back().array) ++frames.back().index;
  };
  Json::parser_callback_t cb = [&](int, Json::parse_event_t ev, Json& parsed) -> bool {
    switch (ev) {
      case Json::parse_event_t::object_start: frames.push_back(Frame{}); break;
      case Json::parse_event_t::array_start:
        frames.emplace_back();
        frames.back().array = true;
        break;
      case Json::parse_event_t::key: {
        Frame& f = frames.back();
        f.key = parsed.get<std::string>();
        if (!f.keys.insert(f.key).second && !duplicate) {
          std::string path;
          // Walks the outer frames and leaves out the innermost, whose key is appended afterwards.
          // A second "type" in the first component of a prefab builds "prefab",
          // "prefab.components", "prefab.components[0]" and then "prefab.components[0].type".
          for (size_t i = 0; i + 1 < frames.size(); ++i)
            path = frames[i].array ? Element(path, frames[i].index) : Member(path, frames[i].key);
          duplicate.emplace(Member(path, f.key), f.key);
        }
        break;
      }
      case Json::parse_event_t::object_end:
      case Json::parse_event_t::array_end:
        // The closed container is popped before completed() runs, so the count goes to its parent
        // and not to the container itself.
        if (!frames.empty()) frames.pop_back();
        completed();
        break;
      case Json::parse_event_t::value: completed(); break;
    }
    // Returning false would make the parser discard the value; this callback only observes.
    return true;
  };
  Json doc;
  try {
    doc = Json::parse(text.begin(), text.end(), cb, /*allow_exceptions=*/true, /*ignore_comments=*/true);
  } catch (const Json::parse_error& e) {
    // The library reports a byte count, which is turned into a line and column for the message.
    const assetdetail::TextPosition p = assetdetail::PositionOf(text, e.byte);
    std::string reason = e.what();
    // Drops the library's own prefix with its exception id and position, since the position is
    // already in `where`. When "syntax error" is not in the text, only the bracketed id is cut
    // off.
    if (size_t at = reason.find("syntax error"); at != std::string::npos) {
      reason = reason.substr(at);
    } else if (size_t br = reason.find("] "); br != std::string::npos) {
      reason = "syntax error: " + reason.substr(br + 2);
    }
    throw LoadError{std::to_string(p.line) + ":" + std::to_string(p.column), reason, true};
  }
  if (duplicate) Fail(duplicate->first, "duplicate key '" + duplicate->second + "'");
  return doc;
}

// "asset" decides first: a data asset's own fields may be called "prefab" or "scene".
const char* KindOfDocument(const Json& doc) {
  if (!doc.is_object()) return nullptr;
  if (doc.contains("asset")) return "asset";
  const bool prefab = doc.contains("prefab"), scene = doc.contains("scene");
  // Equal means neither key or both, and in both cases the kind is undecided, so the callers
  // report the expected top-level forms.
  if (prefab == scene) return nullptr;
  return prefab ? "prefab" : "scene";
}

}  // namespace

// ---- one file --------------------------------------------------------------------------------

// Builds one file. Objects are created unborn (scenes) or as templates (prefabs); values are
// written as they are read; references wait in `refs_` until the whole file exists.
class AssetLoader {
 public:
  AssetLoader(Assets& assets, std::string key) : assets_(assets), key_(std::move(key)) {}

  // Expects a document that KindOfDocument called "prefab", so the key is known to exist. The tree
  // is built first and references are resolved after, and `doc` must outlive both steps because
  // pending references point into it.
  SceneObject* BuildPrefab(World& world, const Json& doc) {
    world_ = &world;
    templates_ = true;
    for (auto it = doc.begin(); it != doc.end(); ++it)
      if (it.key() != "prefab") Fail(it.key(), "unknown field '" + it.key() + "' of a prefab file (it holds only \"prefab\")");
    // The last argument is false because a prefab's root is not a top-level scene object, so
    // "persistent" is refused on it.
    SceneObject* root = BuildObject(doc["prefab"], nullptr, "prefab", false);
    ResolveAll();
    return root;
  }

  // Returns the top-level objects in file order, still unborn; LoadSceneImpl brings them to life
  // once the whole file has succeeded.
  std::vector<SceneObject*> BuildScene(World& world, const Json& doc) {
    world_ = &world;
    templates_ = false;
    for (auto it = doc.begin(); it != doc.end(); ++it)
      if (it.key() != "scene") Fail(it.key(), "unknown field '" + it.key() + "' of a scene file (it holds only \"scene\")");
    const Json& list = doc["scene"];
    if (!list.is_array()) Fail("scene", "expected an array of objects, got " + GotKind(list));
    std::vector<SceneObject*> tops;
    for (size_t i = 0; i < list.size(); ++i) tops.push_back(BuildObject(list[i], nullptr, Element("scene", i), true));
    ResolveAll();
    return tops;
  }

  // The document itself is the object holding the fields, next to the "asset" key that names the
  // type. No ids are gathered from such a file, so a "#id" reference in it fails and only "asset:"
  // references or null can resolve.
  std::unique_ptr<Asset> BuildAsset(const Json& doc) {
    const std::string typeName = ReadString(doc["asset"], "asset");
    const TypeInfo* t = TypeRegistry::Instance().FindByName(typeName);
    if (!t) Fail("asset", "unknown data asset type '" + typeName + "'");
    if (t->kind != TypeKind::Asset) Fail("asset", "'" + typeName + "' is not a data asset type");
    if (!t->create) Fail("asset", "data asset type '" + typeName + "' cannot be created (abstract or without a default constructor)");
    std::unique_ptr<Reflected> made = Create(*t, "asset");
    // Cast before release(): if the type made something else, `made` still owns it and frees it
    // when Fail throws.
    auto* asset = dynamic_cast<Asset*>(made.get());
    if (!asset) Fail("asset", "data asset type '" + typeName + "' did not create an asset");
    made.release();
    std::unique_ptr<Asset> owned(asset);
    owned->SetAssetPath(key_);
    // dynamic_cast to void* gives the start of the complete object, which an Asset pointer need
    // not be under multiple inheritance. The empty path makes errors name the bare field, and
    // "asset" is skipped as already used.
    ReadFields(*t, dynamic_cast<void*>(owned.get()), doc, "", {"asset"});
    ResolveAll();
    return owned;
  }

  // Destroys every object this load created (children go with their roots).
  void Rollback() {
    // Newest first. The entries are Refs, so an object that has already gone reads as null and is
    // skipped.
    for (auto it = built_.rbegin(); it != built_.rend(); ++it)
      if (SceneObject* o = it->Get()) o->World().DestroyImmediate(o);
    built_.clear();
  }

 private:
  // A reference noted while reading. All three pointers are borrowed: the field's owner must not
  // move, its list must not be resized, and the parsed document must stay alive until ResolveAll
  // has run.
  struct PendingRef {
    const FieldInfo* field;
    void* slot;  // the Ref itself (a field, or an element of a RefList)
    const Json* value;
    std::string path;
  };

  // Both plain objects and copies of nested prefabs are made here, so every parentless object
  // lands in `built_` and can be rolled back. Children are not listed, as they go with their root.
  SceneObject* NewObject(std::string name, Transform* parent) {
    SceneObject* o = templates_ ? world_->CreateTemplate(std::move(name), parent) : world_->CreateUnborn(std::move(name), parent);
    if (!parent) built_.push_back(o);
    return o;
  }

  // "persistent" counts as known everywhere, even where it is not allowed, so that BuildObject can
  // refuse it with a message that explains why.
  static bool KnownObjectKey(const std::string& k) {
    static const char* const kKeys[] = {"name",  "id",         "tag",      "layer",      "active", "position",
                                        "rotation", "scale",   "components", "children", "persistent", "prefab"};
    for (const char* key : kKeys)
      if (k == key) return true;
    return false;
  }

  // Checks the keys, then creates the object or copies its prefab, and applies the remaining
  // values on top before recursing into children. On a prefab instance, values the file leaves out
  // keep what the copy brought.
  SceneObject* BuildObject(const Json& j, Transform* parent, const std::string& path, bool sceneTop) {
    if (!j.is_object()) Fail(path, "expected an object, got " + GotKind(j));
    for (auto it = j.begin(); it != j.end(); ++it)
      if (!KnownObjectKey(it.key()))
        Fail(Member(path, it.key()), "unknown field '" + it.key() +
                                         "' of an object (expected name, id, tag, layer, active, position, rotation, "
                                         "scale, components, children, prefab" +
                                         (sceneTop ? ", persistent)" : ")"));
    // Optional rather than empty by default: a prefab instance without "name" keeps the name it
    // was copied with, while a plain object falls back to "Object".
    std::optional<std::string> name;
    if (const Json* v = Find(j, "name")) name = ReadString(*v, Member(path, "name"));
    // Unborn objects must only ever go from active to inactive while they are built: switching
    // one on would bring it to life before the rest of the file exists.
    std::optional<bool> active;
    if (const Json* v = Find(j, "active")) active = ReadBool(*v, Member(path, "active"));

    SceneObject* o = nullptr;
    // Stays 0 for a plain object, so none of its component entries looks for one to override and
    // all of them add.
    size_t inheritedComponents = 0;
    if (const Json* p = Find(j, "prefab")) {
      const std::string prefabPath = ReadString(*p, Member(path, "prefab"));
      const SceneObject* source = LoadNested(prefabPath, Assets::Want::Prefab, Member(path, "prefab")).prefab;
      // The final active state goes into the copy itself, falling back to the prefab's own, so it
      // need not be switched afterwards.
      o = CloneTemplate(*source, parent, active.value_or(source->ActiveSelf()), path);
      if (name) o->SetName(*name);
      // Counted before this file's entries are read, so a component added by one entry is not
      // taken for an inherited one by the next.
      inheritedComponents = o->Components().size();
    } else {
      o = NewObject(name.value_or("Object"), parent);
      // Only false needs work; calling SetActive(true) is avoided for the reason given above.
      if (active && !*active) o->SetActive(false);
    }

    if (const Json* v = Find(j, "id")) {
      const std::string id = ReadString(*v, Member(path, "id"));
      // Resolve splits "#id/Type" at the first '/', so an id containing one could not be referred
      // to.
      if (id.empty() || id.find('/') != std::string::npos || id[0] == '#')
        Fail(Member(path, "id"), "an id must be non-empty and hold no '/' or leading '#', got '" + id + "'");
      // Ids are shared by the whole file, children included. Those of a nested prefab's file
      // belong to that file's own loader and neither clash nor resolve here.
      if (!ids_.emplace(id, o).second) Fail(Member(path, "id"), "id '" + id + "' is used by another object in this file");
    }
    if (const Json* v = Find(j, "tag")) o->SetTag(ReadString(*v, Member(path, "tag")));
    if (const Json* v = Find(j, "layer"))
      o->SetLayer(static_cast<int>(ReadInteger(*v, Member(path, "layer"), 0, kMaxLayer, "a layer number 0..31")));
    Transform& t = o->GetTransform();
    if (const Json* v = Find(j, "position")) t.SetLocalPosition(ReadVec<3>(*v, Member(path, "position"), false));
    if (const Json* v = Find(j, "rotation")) t.SetLocalRotation(ReadEuler(*v, Member(path, "rotation")));
    if (const Json* v = Find(j, "scale")) t.SetLocalScale(ReadVec<3>(*v, Member(path, "scale"), false));
    if (const Json* v = Find(j, "persistent")) {
      if (!sceneTop) Fail(Member(path, "persistent"), "only top-level objects of a scene can be persistent");
      o->SetPersistent(ReadBool(*v, Member(path, "persistent")));
    }
    if (const Json* v = Find(j, "components")) {
      const std::string cp = Member(path, "components");
      if (!v->is_array()) Fail(cp, "expected an array of components, got " + GotKind(*v));
      // Per component type, how many inherited components earlier entries of this list have
      // already overridden.
      std::unordered_map<const TypeInfo*, size_t> matched;
      for (size_t i = 0; i < v->size(); ++i) ReadComponent(*o, (*v)[i], Element(cp, i), inheritedComponents, matched);
    }
    if (const Json* v = Find(j, "children")) {
      const std::string cp = Member(path, "children");
      if (!v->is_array()) Fail(cp, "expected an array of objects, got " + GotKind(*v));
      // Children are always added. On a prefab instance they join the copied children and do not
      // override them, even under the same name.
      for (size_t i = 0; i < v->size(); ++i) BuildObject((*v)[i], &t, Element(cp, i), false);
    }
    return o;
  }

  // A component entry. On a prefab instance an entry first overrides the next inherited
  // component of exactly that type; when there is none left it adds a component.
  void ReadComponent(SceneObject& o, const Json& j, const std::string& path, size_t inherited,
                     std::unordered_map<const TypeInfo*, size_t>& matched) {
    if (!j.is_object()) Fail(path, "expected a component object {\"type\": ...}, got " + GotKind(j));
    const Json* type = Find(j, "type");
    if (!type) Fail(Member(path, "type"), "missing: every component names its type");
    const std::string typeName = ReadString(*type, Member(path, "type"));
    const TypeInfo* info = TypeRegistry::Instance().FindByName(typeName);
    if (!info) Fail(Member(path, "type"), "unknown component type '" + typeName + "'");
    if (info->kind != TypeKind::Component) Fail(Member(path, "type"), "'" + typeName + "' is not a component type");

    Component* c = nullptr;
    size_t& seen = matched[info];
    // `n` counts inherited components of this type and `seen` those already taken. With A, B, A
    // inherited and three A entries, the first takes index 0, the second passes it and takes index
    // 2, and the third finds none left and adds a new A.
    for (size_t i = 0, n = 0; i < inherited && i < o.Components().size(); ++i) {
      Component* candidate = o.Components()[i].get();
      // Exact type only: an entry naming a base type does not override an inherited component of a
      // derived type.
      if (TypeRegistry::Instance().Find(typeid(*candidate)) != info) continue;
      if (n++ == seen) {
        c = candidate;
        ++seen;
        break;
      }
    }
    if (!c) {
      if (!info->create)
        Fail(Member(path, "type"), "component type '" + typeName + "' cannot be created (abstract or without a default constructor)");
      std::unique_ptr<Reflected> made = Create(*info, Member(path, "type"));
      auto* comp = dynamic_cast<Component*>(made.get());
      if (!comp) Fail(Member(path, "type"), "component type '" + typeName + "' did not create a component");
      // The cast has succeeded, so ownership passes from the Reflected pointer to the Component
      // pointer given to AddComponent.
      made.release();
      c = o.AddComponent(std::unique_ptr<Component>(comp));
    }
    if (const Json* v = Find(j, "enabled")) c->SetEnabled(ReadBool(*v, Member(path, "enabled")));
    // "type" and "enabled" are handled above and must be skipped, or they would be looked up as
    // fields and refused as unknown.
    ReadFields(*info, dynamic_cast<void*>(c), j, path, {"type", "enabled"});
  }

  // Shared by components, data assets and structs. It writes just the members present in the JSON,
  // so others keep their default or, on a prefab instance, their copied value. `reserved` names
  // keys the caller deals with itself.
  void ReadFields(const TypeInfo& type, void* obj, const Json& j, const std::string& path,
                  std::initializer_list<const char*> reserved) {
    if (!j.is_object()) Fail(path, "expected an object of " + type.name + " fields, got " + GotKind(j));
    for (auto it = j.begin(); it != j.end(); ++it) {
      const std::string& key = it.key();
      if (std::any_of(reserved.begin(), reserved.end(), [&](const char* r) { return key == r; })) continue;
      const FieldInfo* f = type.FindField(key);
      // A field that exists but is not serialized, or has no address, is reported as unknown too,
      // since a file cannot set it.
      if (!f || !f->serialized || !f->address) Fail(Member(path, key), "unknown field '" + key + "' of " + type.name);
      ReadValue(*f, f->address(obj), it.value(), Member(path, key));
    }
  }

  // `addr` must point at a value of the type that `f.kind` names, since the casts are unchecked.
  // References are only queued here; structs recurse through ReadFields.
  void ReadValue(const FieldInfo& f, void* addr, const Json& v, const std::string& path) {
    switch (f.kind) {
      case FieldKind::Int: *static_cast<int*>(addr) = ReadInt(v, path); break;
      case FieldKind::Float: *static_cast<float*>(addr) = ReadFloat(v, path); break;
      case FieldKind::Bool: *static_cast<bool*>(addr) = ReadBool(v, path); break;
      case FieldKind::String: *static_cast<std::string*>(addr) = ReadString(v, path); break;
      case FieldKind::Vec2: *static_cast<glm::vec2*>(addr) = ReadVec<2>(v, path, false); break;
      // Every three- or four-component vector field takes a hex colour as well as numbers,
      // whatever it is used for; two-component ones do not.
      case FieldKind::Vec3: *static_cast<glm::vec3*>(addr) = ReadVec<3>(v, path, true); break;
      case FieldKind::Vec4: *static_cast<glm::vec4*>(addr) = ReadVec<4>(v, path, true); break;
      case FieldKind::Quat: *static_cast<glm::quat*>(addr) = ReadEuler(v, path); break;
      case FieldKind::Enum: ReadEnum(f, addr, v, path); break;
      case FieldKind::Curve: *static_cast<Curve*>(addr) = ReadCurve(v, path); break;
      case FieldKind::FloatList: {
        if (!v.is_array()) Fail(path, "expected an array of numbers, got " + GotKind(v));
        std::vector<float> values;
        for (size_t i = 0; i < v.size(); ++i) values.push_back(ReadFloat(v[i], Element(path, i)));
        // The container's type is known only to the descriptor, so it is sized and filled through
        // `resize` and `element`. All numbers are read beforehand, so a bad one fails before the
        // list is touched.
        f.resize(addr, values.size());
        for (size_t i = 0; i < values.size(); ++i) *static_cast<float*>(f.element(addr, i)) = values[i];
        break;
      }
      case FieldKind::StringList: {
        if (!v.is_array()) Fail(path, "expected an array of strings, got " + GotKind(v));
        std::vector<std::string> values;
        for (size_t i = 0; i < v.size(); ++i) values.push_back(ReadString(v[i], Element(path, i)));
        *static_cast<std::vector<std::string>*>(addr) = std::move(values);
        break;
      }
      case FieldKind::Ref:
        if (!IsRefText(v)) Fail(path, std::string("expected ") + kRefForms + ", got " + GotKind(v));
        // Only the form has been checked so far. Whether the target exists and fits is settled in
        // Resolve, as the object may come later in the file.
        refs_.push_back({&f, addr, &v, path});
        break;
      case FieldKind::RefList:
        if (!v.is_array()) Fail(path, std::string("expected an array of references, got ") + GotKind(v));
        for (size_t i = 0; i < v.size(); ++i)
          if (!IsRefText(v[i])) Fail(Element(path, i), std::string("expected ") + kRefForms + ", got " + GotKind(v[i]));
        // The list is sized once, so element addresses stay valid until the references resolve.
        f.resize(addr, v.size());
        for (size_t i = 0; i < v.size(); ++i) refs_.push_back({&f, f.element(addr, i), &v[i], Element(path, i)});
        break;
      case FieldKind::Struct: {
        const TypeInfo& st = StructType(f, path);
        // Nothing is reserved here, so a struct may have ordinary fields called "type" or
        // "enabled".
        ReadFields(st, addr, v, path, {});
        break;
      }
      case FieldKind::StructList: {
        const TypeInfo& st = StructType(f, path);
        if (!v.is_array()) Fail(path, "expected an array of " + st.name + " objects, got " + GotKind(v));
        // Sized in one go before its elements are read: references inside them queue addresses
        // within this list, which a later resize could invalidate.
        f.resize(addr, v.size());
        for (size_t i = 0; i < v.size(); ++i) ReadFields(st, f.element(addr, i), v[i], Element(path, i), {});
        break;
      }
    }
  }

  static const TypeInfo& StructType(const FieldInfo& f, const std::string& path) {
    const TypeInfo* st = TypeRegistry::Instance().Find(f.refType);
    if (!st) Fail(path, "the struct type of field '" + f.name + "' is not registered");
    return *st;
  }

  // A copy of a prefab's template tree made of this load's objects (unborn in a scene, templates
  // in a prefab). The world's own Instantiate would bring the copy to life at once.
  SceneObject* CloneTemplate(const SceneObject& source, Transform* parent, bool active, const std::string& path) {
    CloneOptions options;
    // Routing creation through NewObject gives the copy the right kind, template or unborn, and
    // lists a parentless copy for Rollback.
    options.newObject = [this](const std::string& name, Transform* under) { return NewObject(name, under); };
    // A failure while copying is reported at this object's "prefab" key, the place in this file
    // that asked for the copy.
    options.fail = [&path](const SceneObject&, const std::string& why) { Fail(Member(path, "prefab"), why); };
    return CloneTree(source, parent, active, options);
  }

  // Loads another file named by this one (a prefab instance or an "asset:" reference).
  Assets::Loaded LoadNested(const std::string& raw, Assets::Want want, const std::string& path) {
    std::string key, why;
    if (!assetdetail::NormalizeResourcePath(raw, key, why)) Fail(path, why);
    // LoadResource checks for cycles too, but testing here first lets the error name the value in
    // this file that closes the loop.
    if (std::string cycle = assets_.CycleThrough(key); !cycle.empty()) Fail(path, "reference cycle between files: " + cycle);
    Assets::Loaded l = assets_.LoadResource(key, want, nullptr);
    // Quotes the inner file's error. Resolve recognises this case by the text "could not load" at
    // the start, so keep the two in step.
    if (!l) Fail(path, "could not load '" + raw + "' (" + assets_.LastError() + ")");
    return l;
  }

  void ResolveAll() {
    // Resolving may load further files, but each of those gets a loader of its own, so `refs_`
    // does not change during the loop.
    for (const PendingRef& r : refs_) Resolve(r);
    refs_.clear();
  }

  // Takes this one target or fails. Unlike PickFrom it does not try other components, which suits
  // references that name their target exactly.
  void Set(const PendingRef& r, Object* target, const std::string& text) {
    if (!r.field->setRef(r.slot, target))
      Fail(r.path, "'" + text + "' is a " + DescribeObject(*target) + ", the field expects a " + TypeNameOf(r.field->refType));
  }

  // The object itself or the first of its components the field accepts.
  bool PickFrom(const PendingRef& r, SceneObject& o, Target target) {
    // A component field skips the object itself and goes to its components; an asset field stops
    // after the object. Other fields try the object first and then the components in order, taking
    // the first that setRef accepts.
    if (target != Target::Component && r.field->setRef(r.slot, &o)) return true;
    if (target == Target::Asset) return false;
    for (const auto& c : o.Components())
      if (r.field->setRef(r.slot, c.get())) return true;
    return false;
  }

  void Resolve(const PendingRef& r) {
    const Json& v = *r.value;
    if (v.is_null()) {
      // An explicit null is written, not ignored, so a prefab instance can clear a reference it
      // was copied with.
      r.field->setRef(r.slot, nullptr);
      return;
    }
    const std::string text = v.get<std::string>();
    const Target target = TargetOf(*r.field);
    const std::string expects = TypeNameOf(r.field->refType);
    if (text[0] == '#') {
      const size_t slash = text.find('/');
      // For "#door/Button" the slash is at 5, so the id is the 4 characters "door" and the type is
      // what follows, "Button". With no slash the id is the whole rest of the text.
      const std::string id = text.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
      auto it = ids_.find(id);
      if (it == ids_.end()) Fail(r.path, "'#" + id + "' names no object in this file");
      SceneObject& o = *it->second;
      if (slash != std::string::npos) {
        const std::string typeName = text.substr(slash + 1);
        const TypeInfo* t = TypeRegistry::Instance().FindByName(typeName);
        if (!t) Fail(r.path, "unknown component type '" + typeName + "' in '" + text + "'");
        if (t->kind != TypeKind::Component) Fail(r.path, "'" + typeName + "' in '" + text + "' is not a component type");
        // The named type may be a base: a component derived from it matches as well.
        Component* c = FindComponentOfType(o, *t);
        if (!c) Fail(r.path, "'#" + id + "' has no " + typeName + " component");
        Set(r, c, text);
        return;
      }
      if (PickFrom(r, o, target)) return;
      if (target == Target::Asset) Fail(r.path, "'" + text + "' is an object of this file, the field expects a " + expects + " asset");
      Fail(r.path, "'" + text + "' has no " + expects + " component");
    }
    // "asset:Path": a prefab for object and component fields, a data asset for asset fields.
    const std::string resourcePath = text.substr(6);
    // Passing the expected kind on lets a file of the wrong kind be refused by the nested load.
    // Fields of undecided type accept either and leave the choice to setRef.
    const Assets::Want want = target == Target::SceneObject || target == Target::Component ? Assets::Want::Prefab
                              : target == Target::Asset                                     ? Assets::Want::Asset
                                                                                            : Assets::Want::Either;
    Assets::Loaded l;
    // The leniency covers loading only. A file that loads but holds something the field cannot
    // take still fails the whole load further down.
    if (r.field->GetAttribute<reflect::LeaveOutUnloadable>()) {
      try {
        l = LoadNested(resourcePath, want, r.path);
      } catch (const LoadError& e) {
        // A file that failed to load has said why already; other failures say it here.
        const bool said = e.message.rfind("could not load", 0) == 0;
        Log::Warn(assets_.FileName(key_) + ": " + e.where + ": '" + resourcePath + "' left out" +
                  (said ? std::string() : ": " + e.message));
        // The slot is set to none and the load goes on. An element of a list stays in place as a
        // null entry, so the list keeps the length written in the file.
        r.field->setRef(r.slot, nullptr);
        return;
      }
    } else {
      l = LoadNested(resourcePath, want, r.path);
    }
    if (l.asset) {
      Set(r, l.asset, text);
      return;
    }
    if (!PickFrom(r, *l.prefab, target)) {
      if (target == Target::Component) Fail(r.path, "the root of prefab '" + resourcePath + "' has no " + expects + " component");
      // PickFrom has already been refused, so setRef refuses the root here again and Set raises
      // the error that describes the mismatch.
      Set(r, l.prefab, text);
    }
  }

  Assets& assets_;
  std::string key_;
  // Set by BuildPrefab and BuildScene; it stays null for a data asset, which creates no scene
  // objects.
  World* world_ = nullptr;
  bool templates_ = false;
  std::unordered_map<std::string, SceneObject*> ids_;
  std::vector<PendingRef> refs_;
  std::vector<Ref<SceneObject>> built_;  // top-level objects this load created, in file order
};

// ---- the cache and the API -------------------------------------------------------------------

namespace {
// Keeps `loading_` true to the loads in progress even when a load leaves early.
struct LoadingScope {
  std::vector<std::string>& stack;
  LoadingScope(std::vector<std::string>& s, const std::string& key) : stack(s) { stack.push_back(key); }
  ~LoadingScope() { stack.pop_back(); }
};

// Three layouts: "f.json:3:14: ..." for syntax, "f.json: ..." when the whole file is meant, and
// "f.json: prefab.name: ..." for a single value.
std::string Format(const std::string& file, const LoadError& e) {
  if (e.position) return file + ":" + e.where + ": " + e.message;
  if (e.where.empty()) return file + ": " + e.message;
  return file + ": " + e.where + ": " + e.message;
}
}  // namespace

Assets& Assets::Instance() {
  // Never destroyed: assets die with Clear() or a world reset, not during static shutdown
  // (the handle table they release into may already be gone by then).
  static Assets* instance = new Assets();
  return *instance;
}

namespace {
// Added while the program starts rather than on first use: a first use from inside another reset
// hook would grow the hook list while the ending world walks it.
const bool g_resetHookAdded = (World::AddResetHook([] { Assets::Instance().Clear(); }), true);
}  // namespace

void Assets::SetRoot(const std::string& root) {
  // Empty means the current folder. Trailing slashes go, so "data//" equals "data" and does not
  // clear the cache for nothing, while a lone "/" is kept.
  std::string r = root.empty() ? std::string(".") : root;
  while (r.size() > 1 && r.back() == '/') r.pop_back();
  if (r != root_) Clear();  // cached paths named files of the old folder
  root_ = r;
  Application::SetDataPath(root_);
}

std::string Assets::FileName(const std::string& key) const { return root_ + "/" + key + ".json"; }

// The stored text is what LoadNested quotes, so a fault in a nested file is logged for that file
// and again, in parentheses, by an outer file that fails because of it.
void Assets::Report(const std::string& message) {
  lastError_ = message;
  Log::Error(message);
}

// Returns the loop as text, or an empty string when there is none. With A, B, C in progress,
// asking for B gives "B -> C -> B"; a file naming itself gives "C -> C".
std::string Assets::CycleThrough(const std::string& key) const {
  auto it = std::find(loading_.begin(), loading_.end(), key);
  if (it == loading_.end()) return {};
  std::string chain;
  for (; it != loading_.end(); ++it) chain += *it + " -> ";
  return chain + key;
}

// Common path of prefab and data asset loads. Without `text` the caches answer first; with it they
// are bypassed and the result replaces the entry for that path. Failure returns an empty Loaded
// and leaves the reason in `lastError_`.
Assets::Loaded Assets::LoadResource(std::string_view path, Want want, const std::string_view* text) {
  std::string key, why;
  if (!assetdetail::NormalizeResourcePath(path, key, why)) {
    Report(FileName(std::string(path)) + ": " + why);
    return {};
  }
  const std::string file = FileName(key);
  World* world = World::Current();
  if (!text) {
    auto p = prefabs_.find(key);
    // A cached template counts only while it is alive and belongs to the current world; otherwise
    // the file is read and built again.
    if (p != prefabs_.end() && p->second && world && &p->second->World() == world) {
      if (want == Want::Asset) {
        Report(file + ": holds a prefab, not a data asset");
        return {};
      }
      lastError_.clear();
      return {p->second.Get(), nullptr};
    }
    // Data assets are not tied to a world, so being in the table is enough.
    auto a = assets_.find(key);
    if (a != assets_.end()) {
      if (want == Want::Prefab) {
        Report(file + ": holds a data asset, not a prefab");
        return {};
      }
      lastError_.clear();
      return {nullptr, a->second.get()};
    }
  }
  if (std::string cycle = CycleThrough(key); !cycle.empty()) {
    Report(file + ": reference cycle between files: " + cycle);
    return {};
  }
  std::string content;
  if (!text && !ReadRegularFile(file, content)) {
    Report(file + ": no such resource file");
    return {};
  }
  const std::string_view source = text ? *text : std::string_view(content);

  LoadingScope scope(loading_, key);
  AssetLoader loader(*this, key);
  try {
    // The document lives to the end of the try block, which covers building and resolving; the
    // loader's queued references point into it.
    const Json doc = ParseDocument(source);
    const char* kind = KindOfDocument(doc);
    if (!kind) Fail("", R"(expected {"prefab": {...}}, {"scene": [...]} or {"asset": "Type", ...} at the top level)");
    const std::string k = kind;
    if (k == "scene") Fail("", "holds a scene; scenes are loaded with LoadScene, not referenced");
    if (k == "prefab" && want == Want::Asset) Fail("", "holds a prefab, not a data asset");
    if (k == "asset" && want == Want::Prefab) Fail("", "holds a data asset, not a prefab");
    if (k == "prefab") {
      // Needed for prefabs alone, so data assets can be loaded before a world exists.
      if (!world) Fail("", "no world is alive to hold the prefab's template objects");
      SceneObject* root = loader.BuildPrefab(*world, doc);
      // Looked up after building, since nested loads may have added to the table meanwhile. The
      // old template is destroyed only now, so a reload that fails leaves it in use.
      auto old = prefabs_.find(key);
      // Text loaded again for the same path replaces the template; one left in another world
      // is only forgotten (that world still owns it and may be using it).
      if (old != prefabs_.end() && old->second && old->second.Get() != root && &old->second->World() == world) {
        SceneObject* previous = old->second.Get();
        previous->World().DestroyImmediate(previous);
      }
      prefabs_[key] = root;
      assets_.erase(key);  // text of another kind for the same path replaces it too
      lastError_.clear();
      return {root, nullptr};
    }
    std::unique_ptr<Asset> asset = loader.BuildAsset(doc);
    Asset* raw = asset.get();
    assets_[key] = std::move(asset);  // a reloaded asset replaces the old one; its Refs read as none
    // The path now names a data asset, so a prefab stored under it is dropped, and destroyed only
    // if it belongs to the current world.
    if (auto old = prefabs_.find(key); old != prefabs_.end()) {
      if (SceneObject* previous = old->second.Get(); previous && &previous->World() == world)
        previous->World().DestroyImmediate(previous);
      prefabs_.erase(old);
    }
    lastError_.clear();
    return {nullptr, raw};
  } catch (const LoadError& e) {
    // Removes the objects of this loader only; nested files that loaded completely keep their
    // cache entries.
    loader.Rollback();
    Report(Format(file, e));
  } catch (const std::exception& e) {
    // LoadError does not derive from std::exception, so both handlers are needed. This one takes
    // errors of the JSON library or other code that carry no path.
    loader.Rollback();
    Report(file + ": " + e.what());
  }
  return {};
}

// Scenes are not cached: each successful call builds a new set of objects in `world`. On failure
// the objects built so far are destroyed and none has come to life.
bool Assets::LoadSceneImpl(World& world, std::string_view path, const std::string_view* text) {
  std::string key, why;
  if (!assetdetail::NormalizeResourcePath(path, key, why)) {
    Report(FileName(std::string(path)) + ": " + why);
    return false;
  }
  const std::string file = FileName(key);
  if (std::string cycle = CycleThrough(key); !cycle.empty()) {
    Report(file + ": reference cycle between files: " + cycle);
    return false;
  }
  std::string content;
  if (!text && !ReadRegularFile(file, content)) {
    Report(file + ": no such resource file");
    return false;
  }
  const std::string_view source = text ? *text : std::string_view(content);

  // Declared outside the block so the objects outlast the loader and the in-progress mark, both of
  // which end before they are brought to life.
  std::vector<SceneObject*> tops;
  {
    LoadingScope scope(loading_, key);  // only while building: creation hooks may load freely
    AssetLoader loader(*this, key);
    try {
      const Json doc = ParseDocument(source);
      const char* kind = KindOfDocument(doc);
      if (!kind) Fail("", R"(expected {"scene": [...]} at the top level)");
      if (std::string(kind) != "scene")
        Fail("", std::string("holds a ") + (std::string(kind) == "prefab" ? "prefab" : "data asset") + ", not a scene");
      tops = loader.BuildScene(world, doc);
    } catch (const LoadError& e) {
      loader.Rollback();
      Report(Format(file, e));
      return false;
    } catch (const std::exception& e) {
      loader.Rollback();
      Report(file + ": " + e.what());
      return false;
    }
  }
  // Cleared before the objects come to life, so an error from a load made by their creation hooks
  // stays readable although this call returns true.
  lastError_.clear();
  world.BringToLife(tops);
  return true;
}

SceneObject* Assets::LoadPrefab(std::string_view path) { return LoadResource(path, Want::Prefab, nullptr).prefab; }
Asset* Assets::LoadAsset(std::string_view path) { return LoadResource(path, Want::Asset, nullptr).asset; }
bool Assets::LoadScene(World& world, std::string_view path) { return LoadSceneImpl(world, path, nullptr); }

// The path serves as cache key and error name, and its file is not read. A later LoadPrefab of the
// same path in the same world returns this template.
SceneObject* Assets::LoadPrefabFromText(std::string_view path, std::string_view json) {
  return LoadResource(path, Want::Prefab, &json).prefab;
}
Asset* Assets::LoadAssetFromText(std::string_view path, std::string_view json) {
  return LoadResource(path, Want::Asset, &json).asset;
}
// The path only labels errors and takes part in the cycle check; nothing is stored under it.
bool Assets::LoadSceneFromText(World& world, std::string_view path, std::string_view json) {
  return LoadSceneImpl(world, path, &json);
}

void Assets::Clear() {
  // Take the tables first: destroy hooks may ask for resources again.
  auto prefabs = std::move(prefabs_);
  auto assets = std::move(assets_);
  // A moved-from map is valid but its contents are unspecified, so both are emptied explicitly.
  prefabs_.clear();
  assets_.clear();
  // Templates go before the data assets. Entries whose object has already died, for instance with
  // its world, read as null and are skipped.
  for (auto& [key, ref] : prefabs)
    if (SceneObject* o = ref.Get()) o->World().DestroyImmediate(o);
  assets.clear();
  lastError_.clear();
}

}  // namespace engine
