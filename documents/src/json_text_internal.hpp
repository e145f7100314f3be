// The tree writer that lays out an entry from the same calls as the streamed
// text, and the object writer that streams some of its members.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "corvalith/documents/json_text.hpp"

namespace corvalith::documents {

/// Builds the tree that a JsonStreamWriter would write, from the same calls, so
/// that one function lays out an entry both as a tree and as streamed text.
class JsonTreeWriter {
 public:
  void begin_object() { open(nlohmann::json::object()); }
  void end_object() { open_.pop_back(); }
  void begin_array() { open(nlohmann::json::array()); }
  void end_array() { open_.pop_back(); }
  /// The key of the next member of the open object.
  void key(std::string_view name) { key_ = name; }
  /// A quantity as json_quantity makes it.
  void quantity(double value) { place(json_quantity(value)); }
  /// An id or a count.
  void unsigned_value(std::uint64_t value) { place(value); }
  /// null.
  void null() { place(nullptr); }
  /// The tree written so far.
  nlohmann::json take() { return std::move(root_); }

 private:
  nlohmann::json& place(nlohmann::json value);
  void open(nlohmann::json container) { open_.push_back(&place(std::move(container))); }

  nlohmann::json root_;
  std::vector<nlohmann::json*> open_;  ///< the open containers, innermost last
  std::string key_;
};

/// The tree an entry writer lays out: write(writer) called on a JsonTreeWriter.
template <class Write>
nlohmann::json json_tree_of(Write write) {
  JsonTreeWriter writer;
  write(writer);
  return writer.take();
}

/// Writes the object member by member in key order; a member whose key is in
/// `streamed` is written by its writer (which writes one value) instead.
void write_object_with(JsonStreamWriter& writer, const nlohmann::json& object,
                       const std::map<std::string, std::function<void()>, std::less<>>& streamed);

}  // namespace corvalith::documents
