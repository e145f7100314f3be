// The quantity and one-line forms of the program's JSON, and the writer that
// streams a document piece by piece.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "corvalith/cli/json_text.hpp"

namespace corvalith::cli {

/// A floating-point quantity as a document value: the number, or null when not finite.
nlohmann::json json_quantity(double value);

/// One-line text without blanks, as MCP replies are sent.
std::string compact_json(const nlohmann::json& value);

/// Takes the next piece of a document's text.
using TextSink = std::function<void(std::string_view)>;

/// Writes a document piece by piece, byte for byte as pretty_json (indent 2) or
/// compact_json (indent -1) would write the same tree, so that a document too
/// large to hold as a tree can go straight to its file. Keys are written in the
/// order given: a caller that streams an object gives them sorted.
class JsonStreamWriter {
 public:
  JsonStreamWriter(TextSink sink, int indent);
  JsonStreamWriter(const JsonStreamWriter&) = delete;
  JsonStreamWriter& operator=(const JsonStreamWriter&) = delete;
  ~JsonStreamWriter() = default;

  void begin_object();
  void end_object();
  void begin_array();
  void end_array();
  /// The key of the next member of the open object.
  void key(std::string_view name);
  /// A whole value, at the place the next value goes.
  void value(const nlohmann::json& value);
  /// A quantity as json_quantity makes it: the number, or null when not finite.
  void quantity(double value);
  /// An id or a count.
  void unsigned_value(std::uint64_t value);
  /// null.
  void null();
  /// Raw text, as it is: a line feed after the document.
  void text(std::string_view raw);
  /// Hands every byte not yet passed on to the sink.
  void flush();

 private:
  void before_value();
  void newline(std::size_t level);
  void close(char bracket);
  void reserve_room();

  TextSink sink_;
  int indent_;
  std::string buffer_;
  std::vector<bool> empty_;  ///< per open container: nothing written in it yet
  bool after_key_ = false;
};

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

}  // namespace corvalith::cli
