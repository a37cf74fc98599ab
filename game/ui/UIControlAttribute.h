// Declares that a panel field is bound to the node at `Path` below the panel's layout copy. The
// attribute knows the field's control kind (a pointer to a component type) and how to fetch that
// component from a node, so binding needs no table of kinds.
//
//   DeclareControl(builder, "CoinTxt", &CompletePanelProp::CoinTxt, "@CompleteImg/CoinBg/CoinTxt");
#pragma once
#include <memory>
#include <string>
#include <typeindex>
#include <utility>

#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"

namespace ORVEX::UIFramework {

class UIControlAttribute : public engine::reflect::Attribute {
 public:
  using BindFn = void (*)(engine::SceneObject* node, void* field);

  UIControlAttribute(std::string path, bool matchable, std::type_index kind, BindFn bind)
      : Path(std::move(path)), Matchable(matchable), Kind(kind), bind_(bind) {}

  std::string Path;
  bool Matchable = false;
  // The field's C++ type (engine::Text*, engine::Image*, ...).
  std::type_index Kind;

  // Stores in `field` the node's component of the field's kind; nullptr when the node is missing
  // or has none.
  void Bind(engine::SceneObject* node, void* field) const { bind_(node, field); }

  // The declaration for a field of type C*.
  template <class C>
  static std::shared_ptr<const UIControlAttribute> For(std::string path, bool matchable = false) {
    return std::make_shared<const UIControlAttribute>(
        std::move(path), matchable, std::type_index(typeid(C*)), [](engine::SceneObject* node, void* field) {
          *static_cast<C**>(field) = node ? node->GetComponent<C>() : nullptr;
        });
  }

 private:
  BindFn bind_;
};

// Declares the control field `member` of T (protected unless said otherwise) bound to `path`.
template <class T, class C>
engine::reflect::TypeBuilder<T>& DeclareControl(engine::reflect::TypeBuilder<T>& builder, const char* name,
                                                C* T::*member, std::string path, bool matchable = false,
                                                engine::reflect::Access access = engine::reflect::Access::Protected) {
  return builder.Declared(name, member, access, UIControlAttribute::For<C>(std::move(path), matchable));
}

}  // namespace ORVEX::UIFramework
