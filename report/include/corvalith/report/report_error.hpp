// The one failure of the report writer: a figure that cannot be rendered, or a
// package that cannot be assembled. Callers use it through its display text.
#pragma once

#include <string>
#include <variant>

namespace corvalith::report {

struct ReportError {
  /// A figure failed to render; `message` is "drawing {n}: {renderer's text}".
  struct Drawing {
    std::string message;
  };
  /// The zip archive could not be built; `message` is the archive writer's own text.
  struct Write {
    std::string message;
  };

  std::variant<Drawing, Write> kind;
};

/// "cannot render a drawing of the report: {}" or "cannot write the report document: {}".
std::string report_error_display(const ReportError& error);

}  // namespace corvalith::report
