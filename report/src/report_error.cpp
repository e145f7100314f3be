// Display texts of the report writer's failure.
#include "corvalith/report/report_error.hpp"

#include "corvalith/core/overloaded.hpp"

namespace corvalith::report {

std::string report_error_display(const ReportError& error) {
  // The visitor has one lambda for each kind of failure and no catch-all, so a new alternative in
  // error.kind does not compile until it gets its own text here.
  return std::visit(
      core::Overloaded{
          [](const ReportError::Drawing& e) { return "cannot render a drawing of the report: " + e.message; },
          [](const ReportError::Write& e) { return "cannot write the report document: " + e.message; },
      },
      error.kind);
}

}  // namespace corvalith::report
