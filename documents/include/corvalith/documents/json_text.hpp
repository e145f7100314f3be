// The one writer of the program's JSON documents and replies. The library's own
// number output differs from ours ("1e-07"), so numbers go through core's forms.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace corvalith::documents {

/// Two-space indented text, without a trailing line feed.
std::string pretty_json(const nlohmann::json& value);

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

}  // namespace corvalith::documents
