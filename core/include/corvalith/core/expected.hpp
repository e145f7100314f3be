// A value or an error: the result type of every fallible operation. Errors are
// values in this program; nothing throws across a library border.
#pragma once

#include <cassert>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace corvalith::core {

/// Wraps an error so that it can be returned where an Expected is expected.
template <class E>
struct Unexpected {
  E error;
};

/// Makes an Unexpected from an error value.
template <class E>
Unexpected<std::decay_t<E>> unexpected(E&& error) {
  return Unexpected<std::decay_t<E>>{std::forward<E>(error)};
}

/// Either a T or an E.
template <class T, class E>
class Expected {
 public:
  Expected(const T& value) : state_(std::in_place_index<0>, value) {}
  Expected(T&& value) : state_(std::in_place_index<0>, std::move(value)) {}
  template <class G>
  Expected(Unexpected<G> error) : state_(std::in_place_index<1>, E(std::move(error.error))) {}

  bool has_value() const { return state_.index() == 0; }
  explicit operator bool() const { return has_value(); }

  T& value() & {
    assert(has_value());
    return std::get<0>(state_);
  }
  const T& value() const& {
    assert(has_value());
    return std::get<0>(state_);
  }
  T&& value() && {
    assert(has_value());
    return std::get<0>(std::move(state_));
  }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  E& error() & {
    assert(!has_value());
    return std::get<1>(state_);
  }
  const E& error() const& {
    assert(!has_value());
    return std::get<1>(state_);
  }
  E&& error() && {
    assert(!has_value());
    return std::get<1>(std::move(state_));
  }

 private:
  std::variant<T, E> state_;
};

/// Success without a value, or an E.
template <class E>
class Expected<void, E> {
 public:
  Expected() = default;
  template <class G>
  Expected(Unexpected<G> error) : error_(E(std::move(error.error))) {}

  bool has_value() const { return !error_.has_value(); }
  explicit operator bool() const { return has_value(); }
  void value() const { assert(has_value()); }

  E& error() & {
    assert(error_);
    return *error_;
  }
  const E& error() const& {
    assert(error_);
    return *error_;
  }
  E&& error() && {
    assert(error_);
    return std::move(*error_);
  }

 private:
  std::optional<E> error_;
};

}  // namespace corvalith::core

/// Evaluates an Expected; on failure returns its error from the enclosing function, else moves the value
/// into a new variable `var`. `var` names a declaration, which cannot stand in parentheses.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define CORVALITH_TRY(var, ...)                                                               \
  auto var##_checked = (__VA_ARGS__);                                                         \
  if (!var##_checked) return ::corvalith::core::unexpected(std::move(var##_checked).error()); \
  auto var = std::move(*var##_checked)
// NOLINTEND(bugprone-macro-parentheses)

/// Evaluates an Expected of any value type; on failure returns its error from the enclosing function, else
/// drops the value.
#define CORVALITH_TRY_VOID(...)                                                       \
  do {                                                                                \
    auto checked_ = (__VA_ARGS__);                                                    \
    if (!checked_) return ::corvalith::core::unexpected(std::move(checked_).error()); \
  } while (false)
