// Builds one visitor for std::visit out of several lambdas, one per alternative.
#pragma once

namespace corvalith::core {

template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

}  // namespace corvalith::core
