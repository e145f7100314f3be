// Reading the "type" tag of a tagged union, in object or array form, streamed or buffered.

#include "schema_v1/tagged_kinds.hpp"

namespace corvalith::io::schema_v1 {
namespace {

// Splits a tagged union into the index of its tag and the rest of its content, so that a caller
// can pick the kind first and interpret the kept keys or elements afterwards. read_tagged does
// this on text from a JsonReader, read_buffered_tagged on a value already in memory. Both look tag
// texts up by linear search, and the index is the position in `tags`, so the order of the caller's
// list decides what it means. In an object the tag may stand anywhere among the keys; in an array
// it must come first.
core::Expected<std::size_t, ReadFailure> tag_index(const std::vector<std::string_view>& tags, std::string_view text) {
  for (std::size_t i = 0; i < tags.size(); ++i) {
    if (tags[i] == text) return i;
  }
  return core::unexpected(content_error(fmt::format("unknown variant `{}`, expected {}", text, expected_names(tags))));
}

// Streamed tags must be strings: a number is refused here, although buffered_tag accepts one as an
// index.
Read<std::size_t> read_tag(JsonReader& reader, const std::vector<std::string_view>& tags) {
  const auto c = reader.peek();
  if (!c) return core::unexpected(reader.error_at_next("EOF while parsing a value"));
  if (*c != '"') return core::unexpected(reader.invalid_type_here("variant identifier"));
  reader.bump();
  CORVALITH_TRY(text, reader.string_body());
  auto index = tag_index(tags, text);
  // The failure is placed at once, while the reader still stands at the tag, so read_tagged passes
  // it on unchanged.
  if (!index) return core::unexpected(reader.place(std::move(index).error()));
  return index;
}

Read<std::size_t> buffered_tag(const BufferedValue& value, const std::vector<std::string_view>& tags) {
  if (value.kind == BufferedValue::Kind::String) return tag_index(tags, value.text);
  if (value.kind == BufferedValue::Kind::Number && value.number.kind == JsonNumber::Kind::Unsigned) {
    // With 11 tags the indexes 0 to 10 are accepted and 11 fails. Negative and fractional numbers
    // do not have the Unsigned kind and end in the invalid type error below.
    if (value.number.unsigned_value < tags.size()) return static_cast<std::size_t>(value.number.unsigned_value);
    return core::unexpected(content_error(
        fmt::format("invalid value: {}, expected variant index 0 <= i < {}", describe_value(value), tags.size())));
  }
  return core::unexpected(invalid_type(value, "variant identifier"));
}

ReadStatus read_tagged_object(JsonReader& reader, const std::vector<std::string_view>& tags, TaggedContent& out) {
  out.content.kind = BufferedValue::Kind::Object;
  bool have_tag = false;
  bool first = true;
  while (true) {
    CORVALITH_TRY(key, reader.next_key(first));
    if (!key) break;
    if (*key == "type") {
      // A second `type` fails before its value is read, even if it repeats the first. Other
      // repeated keys are not judged here: both copies are kept, in file order.
      if (have_tag) return core::unexpected(content_error("duplicate field `type`"));
      have_tag = true;
      if (auto ok = reader.expect_colon(); !ok) return ok;
      if (auto ok = assign(read_tag(reader, tags), out.kind); !ok) return ok;
      continue;
    }
    if (auto ok = reader.expect_colon(); !ok) return ok;
    CORVALITH_TRY(value, reader.buffered());
    out.content.entries.emplace_back(std::move(*key), std::move(value));
  }
  // The tag may be the last key, so its absence is known only after the loop. The test precedes
  // end_object, as read_tagged closes the failed object itself.
  if (!have_tag) return core::unexpected(content_error("missing field `type`"));
  return reader.end_object();
}

ReadStatus read_tagged_array(JsonReader& reader, const std::vector<std::string_view>& tags, TaggedContent& out) {
  out.content.kind = BufferedValue::Kind::Array;
  bool first = true;
  auto more = reader.next_element(first);
  if (!more) return core::unexpected(std::move(more).error());
  if (!*more) return core::unexpected(content_error("missing field `type`"));
  if (auto ok = assign(read_tag(reader, tags), out.kind); !ok) return ok;
  while (true) {
    more = reader.next_element(first);
    if (!more) return core::unexpected(std::move(more).error());
    if (!*more) break;
    CORVALITH_TRY(value, reader.buffered());
    out.content.items.push_back(std::move(value));
  }
  // Consumes the closing bracket at which next_element stopped.
  reader.bump();
  return {};
}

}  // namespace

Read<TaggedContent> read_tagged(JsonReader& reader, const std::vector<std::string_view>& tags,
                                std::string_view expecting) {
  const auto c = reader.peek();
  if (!c) return core::unexpected(reader.error_at_next("EOF while parsing a value"));
  if (*c != '{' && *c != '[') return core::unexpected(reader.invalid_type_here(expecting));
  CORVALITH_TRY_VOID(reader.enter());
  reader.bump();
  TaggedContent out;
  const bool object = *c == '{';
  auto ok = object ? read_tagged_object(reader, tags, out) : read_tagged_array(reader, tags, out);
  // Runs on success and failure alike, to balance enter(); keep it ahead of the error branch,
  // which returns.
  reader.leave();
  if (!ok) {
    auto failure = std::move(ok).error();
    // A failure that already has a position goes out as it is. One without, such as a missing
    // `type`, first has its container closed and is then placed, so the reported position depends
    // on this order.
    if (!failure.position) {
      if (object)
        reader.close_failed_object();
      else
        reader.close_failed_array();
      failure = reader.place(std::move(failure));
    }
    return core::unexpected(std::move(failure));
  }
  return out;
}

// Leaves `value` untouched and copies what it keeps. There is no reader to place a failure, so
// that is left to the caller.
Read<TaggedContent> read_buffered_tagged(const BufferedValue& value, const std::vector<std::string_view>& tags,
                                         std::string_view expecting) {
  TaggedContent out;
  if (value.kind == BufferedValue::Kind::Object) {
    out.content.kind = BufferedValue::Kind::Object;
    bool have_tag = false;
    for (const auto& [key, item] : value.entries) {
      if (key == "type") {
        if (have_tag) return core::unexpected(content_error("duplicate field `type`"));
        have_tag = true;
        CORVALITH_TRY_VOID(assign(buffered_tag(item, tags), out.kind));
      } else {
        out.content.entries.emplace_back(key, item);
      }
    }
    if (!have_tag) return core::unexpected(content_error("missing field `type`"));
    return out;
  }
  if (value.kind == BufferedValue::Kind::Array) {
    if (value.items.empty()) return core::unexpected(content_error("missing field `type`"));
    CORVALITH_TRY_VOID(assign(buffered_tag(value.items.front(), tags), out.kind));
    out.content.kind = BufferedValue::Kind::Array;
    // Drops the tag: ["circular", 0.4] keeps only [0.4]. The check for an empty array above makes
    // `begin() + 1` valid.
    out.content.items.assign(value.items.begin() + 1, value.items.end());
    return out;
  }
  return core::unexpected(invalid_type(value, expecting));
}

}  // namespace corvalith::io::schema_v1
