// Passing over a value must judge it exactly as reading it does: the same
// message at the same place, and the reader left at the same byte.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "schema_v1/json_reader.hpp"

namespace corvalith::io::schema_v1 {
namespace {

// Runs each JSON text through two fresh readers, one that skips the value and one that buffers it,
// and requires both to end alike. A helper reduces each run to a verdict, a message, a place and
// the reader's final index, so the two can be compared field by field. No expected message is
// written down here: the test shows agreement between the two ways, not that either judgement is
// the right one.
struct Outcome {
  bool ok = false;
  std::string message;
  std::size_t position = 0;
  std::size_t index = 0;
};

template <class Step>
Outcome outcome(std::string_view text, Step step) {
  JsonReader reader(text);
  const auto failure = step(reader);
  Outcome o;
  o.ok = !failure;
  if (failure) {
    o.message = failure->message;
    // A failure without a place of its own counts as lying where the reader stopped, so a place
    // given outright and the same place implied compare equal.
    o.position = failure->position.value_or(reader.index());
  }
  o.index = reader.index();
  return o;
}

TEST(JsonReaderSkip, JudgesEveryValueAsReadingItDoes) {
  // None of the 200 brackets is closed, so the text cannot pass, and both ways must agree on which
  // refusal comes first in deep nesting.
  const std::string deep(200, '[');
  const std::string_view texts[] = {"null",
                                    " true ",
                                    "false",
                                    "-0",
                                    "12.5e-3",
                                    "1e999",
                                    "-",
                                    "01",
                                    "1.",
                                    "1e+",
                                    "nul",
                                    "tru",
                                    "fx",
                                    "\"plain\"",
                                    "\"esc \\\" \\\\ \\/ \\b \\f \\n \\r \\t \\u00e9 \\ud83d\\ude00\"",
                                    "\"\\x\"",
                                    "\"\\u12g4\"",
                                    "\"\\udc00\"",
                                    "\"\\ud800x\"",
                                    "\"\\ud800\\u0041\"",
                                    "\"\xC3\xA9\"",
                                    "\"\xC3(\"",
                                    "\"tab\there\"",
                                    "\"open",
                                    "[]",
                                    "[1, [2, {\"a\": [3]}], \"x\"]",
                                    "[1,]",
                                    "[1 2]",
                                    "[",
                                    "[1,",
                                    "{}",
                                    "{\"a\": 1, \"b\": {\"c\": null}}",
                                    "{\"a\" 1}",
                                    "{\"a\": 1,}",
                                    "{\"a\": 1 \"b\": 2}",
                                    "{1: 2}",
                                    "{\"a\":",
                                    "{\"a",
                                    "{",
                                    "]",
                                    "",
                                    "   ",
                                    deep};
  for (const std::string_view text : texts) {
    // The trace shows at most 40 bytes, which keeps the 200 brackets short; a shorter or empty
    // text is shown whole.
    SCOPED_TRACE(std::string(text.substr(0, 40)));
    const Outcome skipped = outcome(text, [](JsonReader& r) {
      auto ok = r.skip_value();
      return ok ? std::optional<ReadFailure>{} : std::optional<ReadFailure>{ok.error()};
    });
    const Outcome read = outcome(text, [](JsonReader& r) {
      auto value = r.buffered();
      return value ? std::optional<ReadFailure>{} : std::optional<ReadFailure>{value.error()};
    });
    EXPECT_EQ(skipped.ok, read.ok);
    EXPECT_EQ(skipped.message, read.message);
    EXPECT_EQ(skipped.position, read.position);
    // Compared after success too: for ` true ` a skip that consumed the last space while the
    // reading did not would differ here and nowhere else.
    EXPECT_EQ(skipped.index, read.index);
  }
}

}  // namespace
}  // namespace corvalith::io::schema_v1
