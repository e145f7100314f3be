// Early return for the checks of the server: every tool and edit operation
// reads a row of arguments and stops at the first refusal.
#pragma once

#include <utility>

#include "corvalith/core/expected.hpp"

/// Evaluates an Expected; on failure returns its error from the enclosing function, else binds the value.
/// `var` names a declaration, which cannot stand in parentheses.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define CORVALITH_TRY(var, expr)                                                              \
  auto var##_checked = (expr);                                                                \
  if (!var##_checked) return ::corvalith::core::unexpected(std::move(var##_checked).error()); \
  auto var = std::move(*var##_checked)
// NOLINTEND(bugprone-macro-parentheses)

/// The same for an Expected<void, ...>.
#define CORVALITH_TRY_VOID(expr)                                                      \
  do {                                                                                \
    auto checked_ = (expr);                                                           \
    if (!checked_) return ::corvalith::core::unexpected(std::move(checked_).error()); \
  } while (false)
