// The one error of reading, converting and writing a project file. Callers use
// it through its display text.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "corvalith/core/entity_ref.hpp"
#include "corvalith/core/model_error.hpp"
#include "corvalith/io/io_error.hpp"
#include "corvalith/io/json_error.hpp"

namespace corvalith::io {

struct ProjectFileError {
  struct Read {
    std::string path;
    IoError error;
  };
  struct Write {
    std::string path;
    IoError error;
  };
  struct Json {
    JsonError error;
  };
  struct MissingFormatVersion {};
  struct UnsupportedFormatVersion {
    std::uint64_t found = 0;
    std::uint32_t supported = 1;
  };
  struct UnknownUnit {
    std::string field;  ///< the key inside `units`
    std::string value;
  };
  struct Model {
    core::ModelError error;
  };
  struct InvalidDisplayColor {
    core::Id section = 0;
    std::string value;
  };
  struct NonFiniteValue {
    double value = 0.0;
    std::string field;
    core::EntityRef entity;
  };
  struct NonFiniteAnalysisSetting {
    double value = 0.0;
    std::string field;  ///< dotted path, e.g. "analysis.second_order.residual_tolerance"
  };
  struct InvalidSectionPart {
    core::Id section = 0;
    std::uint64_t part = 0;  ///< counted from 1
    std::string message;
  };
  struct DuplicateSupportDisplacement {
    core::Id load_case = 0;
    core::Id node = 0;
  };

  std::variant<Read, Write, Json, MissingFormatVersion, UnsupportedFormatVersion, UnknownUnit, Model,
               InvalidDisplayColor, NonFiniteValue, NonFiniteAnalysisSetting, InvalidSectionPart,
               DuplicateSupportDisplacement>
      kind;
};

/// The one-line text of the error, without a final line break.
std::string project_file_error_display(const ProjectFileError& error);

}  // namespace corvalith::io
