// The display text of each kind of model error.

#include "corvalith/core/model_error.hpp"

#include <fmt/format.h>

namespace corvalith::core {

// `used_by` is read for InUse alone, so the other kinds may leave it unset.
std::string model_error_text(const ModelError& error) {
  switch (error.kind) {
    case ModelErrorKind::AlreadyExists:
      return fmt::format("{} already exists", entity_ref_text(error.entity));
    case ModelErrorKind::DoesNotExist:
      return fmt::format("{} does not exist", entity_ref_text(error.entity));
    case ModelErrorKind::InUse:
      return fmt::format("{} cannot be removed: it is used by {}", entity_ref_text(error.entity),
                         entity_ref_text(error.used_by));
    case ModelErrorKind::ZeroLengthMember:
      // Also the text for lengths that are infinite or NaN, which model_geometry.cpp reports under
      // this same kind.
      return fmt::format("member {} has zero or non-finite length", display_id(error.entity.id));
    case ModelErrorKind::InvalidId:
      return fmt::format("{} has invalid ID 0; IDs must be positive integers", entity_ref_text(error.entity));
  }
  // Reached only by a value outside the enumerators. Without a default branch, compilers can warn
  // when a new kind lacks its text.
  return "";
}

}  // namespace corvalith::core
