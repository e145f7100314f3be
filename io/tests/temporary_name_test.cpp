// Temporary names are recognised exactly as they are made, and nothing that merely looks alike.

#include "corvalith/io/temporary_name.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace corvalith::io {
namespace {

// Exercises format and parse of TemporaryName as a pair, over two layouts that differ in prefix,
// separator and suffix. The first test sends number pairs through format and back through parse,
// then pins the exact text, because a round trip alone would also pass if both directions shared a
// mistake. The second gives parse hand-written entries that come close to a good name and expects
// no result.
TEST(TemporaryName, ReadsBackTheNumbersItWrote) {
  const TemporaryName output{".out.json.tmp.", ".", ""};
  const TemporaryName saver{".project.json.", "-", ".tmp"};
  for (const TemporaryName& name : {output, saver}) {
    // Zero, unequal digit counts and the largest 64-bit value in both places must survive the way
    // into text and back.
    for (const auto& [pid, number] : std::vector<std::pair<std::uint64_t, std::uint64_t>>{
             {1, 0}, {4242, 31}, {10, 100}, {UINT64_MAX, UINT64_MAX}}) {
      const auto parsed = name.parse(name.format(pid, number));
      // Stops the test here on failure, since the next lines dereference the result.
      ASSERT_TRUE(parsed) << name.format(pid, number);
      EXPECT_EQ(parsed->pid, pid);
      EXPECT_EQ(parsed->number, number);
    }
  }
  EXPECT_EQ(output.format(4242, 3), ".out.json.tmp.4242.3");
  EXPECT_EQ(saver.format(4242, 3), ".project.json.4242-3.tmp");
}

TEST(TemporaryName, RefusesWhatTheProgramNeverWrites) {
  const TemporaryName output{".out.json.tmp.", ".", ""};
  const TemporaryName saver{".project.json.", "-", ".tmp"};
  // The fourth argument is an exclusive bound on the number: with 32, the number 31 is read and 32
  // is refused.
  const TemporaryName attempts{".out.json.tmp.", ".", "", 32};
  // Without this, the two bounded cases in the table could pass merely because this name refuses
  // everything.
  ASSERT_TRUE(attempts.parse(".out.json.tmp.4242.31"));
  struct Case {
    const TemporaryName& name;
    std::string entry;
  };
  const std::vector<Case> cases = {
      {output, ".out.json.tmp.4242.00"},  // a leading zero
      {output, ".out.json.tmp.04242.0"},
      {output, ".out.json.tmp.+4242.0"},  // a sign
      {output, ".out.json.tmp.-1.0"},
      {output, ".out.json.tmp.18446744073709551616.0"},  // beyond 64 bits
      {output, ".out.json.tmp.4242.18446744073709551616"},
      {output, ".out.json.tmp.4242."},  // a number missing
      {output, ".out.json.tmp..0"},
      {output, ".out.json.tmp.4242"},
      {output, ".out.json.tmp."},
      {output, ".out.json.tmp.4242.0.bak"},  // something after it
      {output, ".out.json.tmp.4242.0 "},
      {output, ".out.json.tmp.4242.0x1"},
      {output, "out.json.tmp.4242.0"},  // another prefix
      {output, ".out.jsonx.tmp.4242.0"},
      {output, ".Out.json.tmp.4242.0"},
      {output, ".out.json.4242-0.tmp"},         // the other writer's grammar
      {output, ".out.json.tmp.4242-0"},         // another separator
      {output, ".out.json.tmp.4242.\xd9\xa0"},  // a digit that is not ASCII
      {saver, ".project.json.4242-0.tmpx"},
      {saver, ".project.json.4242-0"},
      {saver, ".project.json.4242.0.tmp"},
      {saver, ".project.json.4242-01.tmp"},
      {saver, ".project.json.tmp.4242.0"},
      {saver, ""},
      {attempts, ".out.json.tmp.4242.32"},  // beyond the writer's attempts
      {attempts, ".out.json.tmp.4242.100"},
  };
  // EXPECT lets the loop go on, so one wrongly accepted entry does not hide others, and the
  // printed entry tells which it was.
  for (const Case& c : cases) EXPECT_FALSE(c.name.parse(c.entry)) << c.entry;
}

}  // namespace
}  // namespace corvalith::io
