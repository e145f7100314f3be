// The error of a model edit operation.
#pragma once

#include <string>

#include "corvalith/core/entity_ref.hpp"

namespace corvalith::core {

enum class ModelErrorKind { AlreadyExists, DoesNotExist, InUse, ZeroLengthMember, InvalidId };

/// `entity` is the subject (for ZeroLengthMember: the member); `used_by` is set for InUse only.
struct ModelError {
  ModelErrorKind kind;
  EntityRef entity;
  EntityRef used_by{EntityKind::Node, 0};

  friend bool operator==(const ModelError&, const ModelError&) = default;
};

/// "node 3 already exists", "member 2 has zero or non-finite length", ...
std::string model_error_text(const ModelError& error);

}  // namespace corvalith::core
