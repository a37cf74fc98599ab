// A free-text note for people, attachable to anything (types, fields, enum members); nothing reads
// it while the game runs.
#pragma once
#include <memory>
#include <string>

#include "engine/core/TypeRegistry.h"

namespace ORVEX::UIFramework {

class RemarkAttribute : public engine::reflect::Attribute {
 public:
  explicit RemarkAttribute(std::string remark) : Remark(std::move(remark)) {}
  std::string Remark;

  static std::shared_ptr<const RemarkAttribute> Make(std::string remark) {
    return std::make_shared<const RemarkAttribute>(std::move(remark));
  }
};

}  // namespace ORVEX::UIFramework
