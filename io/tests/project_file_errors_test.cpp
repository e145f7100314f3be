// Broken project files: every refusal gives its exact text with line and column.

#include <gtest/gtest.h>

#include <string>

#include "corvalith/io/project_loader.hpp"

namespace corvalith::io {
namespace {

// Feeds broken project texts to the parser and compares the whole displayed error, place included.
// Most cases start from one minimal valid file and spoil a single part of it, by setting the value
// of a top-level key or by replacing a piece of text. Cases of the first kind work out the
// expected column from a marker inside the value; the others state the complete error. The groups
// follow the order in which a file is judged: syntax and version come before the fields, and the
// conversion to the model comes last. A few tests at the end cover dangling references and files
// that cannot be read.
const std::string kUnits =
    R"({"length":"m","section_dimension":"mm","force":"kN","moment":"kN·m","distributed_load":"kN/m",)"
    R"("stress":"MPa","displacement":"mm","rotation":"rad"})";

// Holds just the keys a file cannot do without, all on one line, so that an expected column can be
// computed from a byte offset. The lists are written exactly as `[]` without spaces, because
// with_value and several replacements search for that spelling.
std::string minimal_file() {
  return R"({"format_version":1,"project":{"name":"P"},"units":)" + kUnits +
         R"(,"materials":[],"sections":[],"nodes":[],"members":[],"supports":[],"load_cases":[],"nodal_loads":[]})";
}

// The minimal file with the empty list under `key` replaced by `value`, or with
// `key` and `value` added at the end when the file has no such list.
std::string with_value(const std::string& key, const std::string& value) {
  std::string text = minimal_file();
  // The quotes and the colon are part of the search, so a key matches only as a whole and only
  // while its list is still empty.
  const std::string list = "\"" + key + "\":[]";
  if (const auto at = text.find(list); at != std::string::npos) {
    text.replace(at, list.size(), "\"" + key + "\":" + value);
  } else {
    // The last byte is the closing brace, so the new entry goes just before it, as the last key of
    // the file. A key that is present without an empty list, such as `units`, therefore ends up in
    // the file twice, which the duplicate test relies on.
    text.insert(text.size() - 1, ",\"" + key + "\":" + value);
  }
  return text;
}

// A text that is accepted by mistake gives the word `loaded`, so the comparison fails with a
// readable difference and error() is never called on a result that holds a project.
std::string load_error(const std::string& text) {
  auto project = parse_project(text);
  if (project) return "loaded";
  return project_file_error_display(project.error());
}

// A refusal whose position is the end of `marker` inside `value` (the file is one line).
struct PlacedCase {
  const char* key;
  std::string value;
  // The first occurrence in the value counts, so the marker needs enough context to single out the
  // place. For the repeated `x` of a node it is `0,"x"`, since `"x"` alone would find the first,
  // valid key.
  std::string marker;
  std::string message;
};

class PlacedRefusal : public ::testing::TestWithParam<PlacedCase> {};

TEST_P(PlacedRefusal, NamesMessageLineAndColumn) {
  const PlacedCase& c = GetParam();
  const std::string text = with_value(c.key, c.value);
  // The 3 stands for the two quotes and the colon around the key: `"nodes":` is 5 + 3 = 8 bytes
  // long, so the value begins 8 bytes after the opening quote of its key.
  const auto value_at = text.find("\"" + std::string(c.key) + "\":") + std::string(c.key).size() + 3;
  const auto marker_at = c.value.find(c.marker);
  // Without this stop a marker that is not in the value would give npos, and the sum below would
  // wrap to a meaningless column.
  ASSERT_NE(marker_at, std::string::npos) << c.marker;
  // The offset just past the marker counts from 0, which equals the column, counted from 1, of the
  // marker's last byte. A marker that covers offsets 10 to 12 gives 13. The count is in bytes: the
  // `·` of `kN·m` stands earlier on the line and takes two of them in UTF-8.
  const auto column = value_at + marker_at + c.marker.size();
  EXPECT_EQ(load_error(text), "invalid project file: " + c.message + " at line 1 column " + std::to_string(column));
}

const std::string kNodeKeys = "one of `id`, `x`, `y`, `label`, `metadata`, `joint_through`";
// The order matters beyond the message, because a shape inside a built-up part may also name its
// type by index: 0 is `rectangular` and 11 is `built_up`, the last of the twelve. A new type
// changes this text and the bound in the `0 <= i < 12` case.
const std::string kShapeTypes =
    "one of `rectangular`, `circular`, `generic`, `i_profile`, `tapered_i`, `channel`, `t_section`, `angle`, "
    "`asymmetric_i`, `hollow_rectangular`, `hollow_circular`, `built_up`";
// The object is left open on purpose, so that a case can add further fields before it closes the
// brace itself.
const std::string kMember = R"({"id":1,"type":"frame2d","start_node":1,"end_node":2,"material_id":1,"section_id":1)";
const std::string kSupport = R"({"node_id":1,"ux":true,"uy":true,"rz":true)";

// The shape is the last field, so its closing brace is followed at once by that of the section.
// Markers such as `"depth":3}}` count on this, since they end at the section's brace.
std::string section_with_shape(const std::string& shape) {
  return R"([{"id":1,"name":"S","shape":)" + shape + "}]";
}
// The load comes last here as well, which puts refusals of its inner fields at the second of the
// two closing braces, as in `"qz":3}}`.
std::string member_load_with(const std::string& load) {
  return R"([{"id":1,"load_case_id":1,"member_id":1,"coordinate_system":"local","load":)" + load + "}]";
}

// A wrong scalar is placed at its last byte, a missing field at the closing brace, and a map in
// place of an array at the byte before its opening brace. Records may also be lists in field
// order; the length in the message is then the index of the first required field not given, so
// `[1,0]` lacks `y` at index 2. An integer of 2^64 no longer fits and is reported as floating
// point, while -1 stays an integer with an invalid value.
INSTANTIATE_TEST_SUITE_P(
    Structure, PlacedRefusal,
    ::testing::Values(
        PlacedCase{"nodes", R"([{"id":1,"x":0,"y":0,"z":1}])", R"("z")", "unknown field `z`, expected " + kNodeKeys},
        PlacedCase{"nodes", R"([{"id":1,"x":0,"y":0,"x":null}])", R"(0,"x")", "duplicate field `x`"},
        PlacedCase{"nodes", R"([{"id":1,"x":0}])", R"(0})", "missing field `y`"},
        PlacedCase{"nodes", R"([{"id":1.0,"x":0,"y":0}])", "1.0", "invalid type: floating point `1.0`, expected u64"},
        PlacedCase{"nodes", R"([{"id":-1,"x":0,"y":0}])", "-1", "invalid value: integer `-1`, expected u64"},
        PlacedCase{"nodes", R"([{"id":"1","x":0,"y":0}])", R"("1")", R"(invalid type: string "1", expected u64)"},
        PlacedCase{"nodes", R"([{"id":18446744073709551616,"x":0,"y":0}])", "616",
                   "invalid type: floating point `1.8446744073709552e+19`, expected u64"},
        PlacedCase{"nodes", R"([{"id":1,"x":"0.3","y":0}])", R"("0.3")", R"(invalid type: string "0.3", expected f64)"},
        PlacedCase{"nodes", R"([{"id":1,"x":0,"y":0,"metadata":null}])", "null", "invalid type: null, expected a map"},
        PlacedCase{"nodes", R"([{"id":1,"x":0,"y":0,"metadata":{"a":1}}])", R"("a":1)",
                   "invalid type: integer `1`, expected a string"},
        PlacedCase{"nodes", R"([[1,0]])", "[[1,0]", "invalid length 2, expected struct NodeV1 with 6 elements"},
        PlacedCase{"nodes", R"([5])", "[5", "invalid type: integer `5`, expected struct NodeV1"},
        PlacedCase{"nodes", R"([{"id":1,"x":1e400,"y":0}])", "1e400", "number out of range"},
        PlacedCase{"members", "[" + kMember + R"(,"type":"frame2d"}])", R"("section_id":1,"type")",
                   "duplicate field `type`"},
        PlacedCase{"members", R"([{"id":1,"type":"Truss2d"}])", R"("Truss2d")",
                   "unknown variant `Truss2d`, expected `frame2d` or `truss2d`"},
        PlacedCase{"members", R"([{"id":1,"type":7}])", R"("type":7)", "expected value"},
        PlacedCase{"members", R"([{"id":1,"type":{"truss2d":1}}])", R"({"truss2d":1)",
                   "invalid type: integer `1`, expected unit"},
        PlacedCase{"members", R"([{"id":1,"type":"frame2d","start_node":1,"end_node":2,"material_id":1}])",
                   R"("material_id":1})", "missing field `section_id`"},
        PlacedCase{"members", "[" + kMember + R"(,"releases":{"end":null}}])", "null",
                   "invalid type: null, expected a sequence"},
        PlacedCase{"members", "[" + kMember + R"(,"releases":{"start":["hinge"]}}])", R"("hinge")",
                   "unknown variant `hinge`, expected one of `axial`, `shear`, `moment`"},
        PlacedCase{"supports", "[" + kSupport + R"(,"springs":[1,2]}])", "[1,2]",
                   "invalid length 2, expected an array of length 3"},
        PlacedCase{"supports", "[" + kSupport + R"(,"springs":[1,2,3,4]}])", "[1,2,3,4", "trailing characters"},
        PlacedCase{"supports", "[" + kSupport + R"(,"springs":{"kx":1}}])", R"("springs":)",
                   "invalid type: map, expected an array of length 3"},
        PlacedCase{"supports", R"([[3,true,true]])", "[[3,true,true]",
                   "invalid length 3, expected struct SupportV1 with 6 elements"},
        PlacedCase{"materials", R"([{"id":1,"name":"S","young_modulus":1,"poisson_ratio":0.3}])", "0.3}",
                   "missing field `density`"}));

// The type decides which fields a shape may have, and it may come after them, so the fields are
// judged only once it is known: with `"width":"x"` before `"type":"nope"` the type is refused, not
// the width. A bad type is placed at its own end. The type of a section's own shape must be a
// string, as `3` shows, whereas within a part an index is accepted, so there `12` fails for its
// range. For an empty part the length is 1, not 0, because its first field may be absent.
INSTANTIATE_TEST_SUITE_P(
    Sections, PlacedRefusal,
    ::testing::Values(
        PlacedCase{"sections", section_with_shape(R"({"type":"Rectangular","width":1})"), R"("Rectangular")",
                   "unknown variant `Rectangular`, expected " + kShapeTypes},
        PlacedCase{"sections", section_with_shape(R"({"width":"x","type":"nope"})"), R"("nope")",
                   "unknown variant `nope`, expected " + kShapeTypes},
        PlacedCase{"sections", section_with_shape(R"({"type":"circular","type":"circular","diameter":1})"),
                   R"("circular","type")", "duplicate field `type`"},
        PlacedCase{"sections", section_with_shape(R"({"type":3})"), R"("type":3)",
                   "invalid type: integer `3`, expected variant identifier"},
        PlacedCase{"sections", section_with_shape(R"({"width":1})"), R"({"width":1})", "missing field `type`"},
        PlacedCase{"sections", section_with_shape(R"([])"), "[]", "missing field `type`"},
        PlacedCase{"sections", section_with_shape(R"("rectangular")"), R"("rectangular")",
                   R"(invalid type: string "rectangular", expected internally tagged enum ShapeV1)"},
        // Problems of a shape's keys are placed at the end of the section when the shape is last...
        PlacedCase{"sections", section_with_shape(R"({"type":"rectangular","width":1,"height":2,"depth":3})"),
                   R"("depth":3}})", "unknown field `depth`, expected `width` or `height`"},
        // ...and right after the shape when more of the section follows.
        PlacedCase{"sections", R"([{"id":1,"name":"S","shape":{"type":"circular","radius":1} ,"rotated_90":true}])",
                   R"("radius":1} )", "unknown field `radius`, expected `diameter`"},
        PlacedCase{"sections",
                   section_with_shape(R"({"type":"tapered_i","height":1,"flange_width":1,)"
                                      R"("web_thickness":1,"flange_thickness":1,"root_radius":1,)"
                                      R"("toe_radius":1})"),
                   R"("toe_radius":1}})", "missing field `flange_slope`"},
        PlacedCase{"sections", section_with_shape(R"({"type":"rectangular","width":"0.3","height":1})"),
                   R"("height":1}})", R"(invalid type: string "0.3", expected f64)"},
        PlacedCase{"sections", section_with_shape(R"(["rectangular",1])"), R"(["rectangular",1]})",
                   "invalid length 1, expected struct variant ShapeV1::Rectangular with 2 elements"},
        PlacedCase{"sections", section_with_shape(R"(["rectangular",1,2,3])"), R"(,3]})",
                   "invalid length 3, expected 2 elements in sequence"},
        PlacedCase{"sections", section_with_shape(R"(["circular",1,2])"), R"(,2]})",
                   "invalid length 2, expected 1 element in sequence"},
        PlacedCase{"sections", section_with_shape(R"(["built_up"])"), R"(["built_up"]})",
                   "invalid length 0, expected struct variant ShapeV1::BuiltUp with 1 element"},
        PlacedCase{"sections", R"([[1,"S"]])", R"([[1,"S"])",
                   "invalid length 2, expected struct SectionV1 with 5 elements"},
        PlacedCase{"sections", section_with_shape(R"({"type":"built_up","parts":[[]]})"), R"([[]]}})",
                   "invalid length 1, expected struct SectionPartV1 with 8 elements"},
        PlacedCase{
            "sections",
            section_with_shape(R"({"type":"built_up","parts":[{"shape":{"type":12},"offset_x":0,"offset_y":0}]})"),
            R"(0}]}})", "invalid value: integer `12`, expected variant index 0 <= i < 12"},
        PlacedCase{"sections",
                   section_with_shape(R"({"type":"built_up","parts":[{"shape":{"type":0,"width":1,"height":1,)"
                                      R"("bogus":1},"offset_x":0,"offset_y":0}]})"),
                   R"(0}]}})", "unknown field `bogus`, expected `width` or `height`"},
        PlacedCase{"sections", section_with_shape(R"({"type":"built_up","part":[]})"), R"([]}})",
                   "unknown field `part`, expected `parts`"}));

// Member loads follow the same scheme as shapes: the type is found first, even behind other
// fields, and the rest is judged at the end of the record. For the load case `[1,"L"]` the message
// gives length 4 although two elements are present, since the places at index 2 and 3 may be left
// out and the one at index 4 may not. Names are matched with their case, so `Dead` is not `dead`,
// and an optional text may be absent but not null.
INSTANTIATE_TEST_SUITE_P(
    Loads, PlacedRefusal,
    ::testing::Values(
        PlacedCase{"load_cases", R"([{"id":1,"name":"L"}])", R"("L"})", "missing field `active`"},
        PlacedCase{"load_cases", R"([{"id":1,"name":"L","description":null,"active":true}])", "null",
                   "invalid type: null, expected a string"},
        PlacedCase{"load_cases", R"([{"id":1,"name":"L","category":"Dead","active":true}])", R"("Dead")",
                   "unknown variant `Dead`, expected one of `dead`, `live`, `snow`, `wind`, `custom`"},
        PlacedCase{"load_cases", R"([{"id":1,"name":"L","active":true,"gravity":[1]}])", "[1]",
                   "invalid length 1, expected an array of length 2"},
        PlacedCase{"load_cases", R"([[1,"L"]])", R"([[1,"L"])",
                   "invalid length 4, expected struct LoadCaseV1 with 9 elements"},
        PlacedCase{"member_loads", member_load_with(R"({"type":"uniform","qx":1,"qy":2,"qz":3})"), R"("qz":3}})",
                   "unknown field `qz`, expected `qx` or `qy`"},
        PlacedCase{"member_loads", member_load_with(R"({"qx":1,"type":"Uniform"})"), R"("Uniform")",
                   "unknown variant `Uniform`, expected one of `uniform`, `partial_uniform`, `linearly_varying`, "
                   "`concentrated_force`, `concentrated_moment`, `thermal`"},
        PlacedCase{"member_loads", member_load_with(R"({"type":0})"), R"("type":0)",
                   "invalid type: integer `0`, expected variant identifier"},
        PlacedCase{"member_loads", member_load_with(R"(["concentrated_force",2.5,0])"), R"(0]})",
                   "invalid length 2, expected struct variant MemberLoadKindV1::ConcentratedForce with 3 elements"},
        PlacedCase{"member_loads", member_load_with(R"(null)"), "null",
                   "invalid type: null, expected internally tagged enum MemberLoadKindV1"},
        PlacedCase{"member_loads",
                   R"([{"id":1,"load_case_id":1,"member_id":1,"load":{"type":"uniform","qx":1,"qy":2}}])",
                   R"("qy":2}})", "missing field `coordinate_system`"},
        PlacedCase{"load_combinations", R"([{"id":1,"name":"C"}])", R"("C"})", "missing field `factors`"}));

// These are the fifteen keys of a project file, the same number that the refusal of `[1]` gives as
// its elements. The order is part of the expected text, so a new key has to be put at its proper
// place here and the count raised there.
const std::string kTopKeys =
    "one of `format_version`, `project`, `units`, `materials`, `sections`, `member_profiles`, `nodes`, `members`, "
    "`supports`, `load_cases`, `nodal_loads`, `member_loads`, `load_combinations`, `analysis`, `pinned_results`";

// None of these keys is in the minimal file, so each is added as its last entry. A number with a
// fraction is refused even when it is whole, as `50.0` is, and 4294967296 is 2^32, the first
// integer that no longer fits a u32. It keeps the integer wording because it still fits 64 bits.
INSTANTIATE_TEST_SUITE_P(
    TopLevel, PlacedRefusal,
    ::testing::Values(
        PlacedCase{"member_profiles", "null", "null", "invalid type: null, expected a sequence"},
        PlacedCase{"analysis", R"({"second_order":{"max_iterations":50.0}})", "50.0",
                   "invalid type: floating point `50.0`, expected u32"},
        PlacedCase{"analysis", R"({"second_order":{"max_iterations":4294967296}})", "4294967296",
                   "invalid value: integer `4294967296`, expected u32"},
        PlacedCase{"analysis", R"({"order":"Second_Order"})", R"("Second_Order")",
                   "unknown variant `Second_Order`, expected `first_order` or `second_order`"},
        PlacedCase{"analysis", R"({"second_order":null})", "null", "invalid type: null, expected struct SecondOrderV1"},
        PlacedCase{"pinned_results", R"(["moment","bogus"])", R"("bogus")",
                   "unknown variant `bogus`, expected one of `deflection`, `moment`, `shear`, `axial`, `reaction`"}));

// Refused keys point at their closing quote.
TEST(PlacedRefusalKeys, UndeclaredAndRepeatedTopLevelKeys) {
  const std::string comment = with_value("comment", R"("hello")");
  // The key with its quotes is 9 bytes long, so the offset of its opening quote plus 9 is the
  // column, counted from 1, of its closing quote.
  EXPECT_EQ(load_error(comment), "invalid project file: unknown field `comment`, expected " + kTopKeys +
                                     " at line 1 column " + std::to_string(comment.find("\"comment\"") + 9));
  const std::string units = with_value("units", kUnits);
  // The search runs from the end, because the file now has `units` twice and only the second,
  // added last, is refused. Its 7 bytes include both quotes.
  EXPECT_EQ(load_error(units), "invalid project file: duplicate field `units` at line 1 column " +
                                   std::to_string(units.rfind("\"units\"") + 7));
}

TEST(PlacedRefusalKeys, MisspeltKeyInWriterLayout) {
  // The fourth line has four spaces and then `"nme"` in columns 5 to 9, so the column restarts
  // after every line break. The file also lacks most required keys, yet the unknown key is
  // reported, since it is met before the end of the object.
  const std::string text = "{\n  \"format_version\": 1,\n  \"project\": {\n    \"nme\": \"P\"\n  }\n}\n";
  EXPECT_EQ(load_error(text),
            "invalid project file: unknown field `nme`, expected one of `name`, `description`, `author` at line 4 "
            "column 9");
}

TEST(PlacedRefusalFixture, MinimalFileLoads) {
  // If the minimal file were itself refused, the other cases would fail for a reason that has
  // nothing to do with what they change; this test tells the two apart.
  EXPECT_EQ(load_error(minimal_file()), "loaded");
}

struct WholeCase {
  std::string text;
  // The complete displayed text, because not every error begins with `invalid project file:` or
  // carries a line and column.
  std::string error;
};

class WholeFileRefusal : public ::testing::TestWithParam<WholeCase> {};

TEST_P(WholeFileRefusal, GivesExactText) {
  EXPECT_EQ(load_error(GetParam().text), GetParam().error);
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  // Only the first occurrence is changed, and it has to exist: for a text that is not found,
  // std::string::replace throws std::out_of_range, so a case that no longer fits the minimal file
  // cannot pass unnoticed.
  text.replace(text.find(from), from.size(), to);
  return text;
}

// Syntax is judged over the whole text before any field is, so `"a":[1 2]` fails at the 2 and not
// at the unknown key. A missing field is placed at the last brace, whose column is the size of the
// text: removing `,"nodal_loads":[]` takes 17 bytes off it. With `units` and `nodes` both gone,
// `units` is named. Nesting may be 127 deep, counting the outer object: with 27 bytes before the
// lists, the 127th bracket is refused at column 154, while 126 lists pass and the unknown key is
// reported.
INSTANTIATE_TEST_SUITE_P(
    Syntax, WholeFileRefusal,
    ::testing::Values(
        WholeCase{"", "invalid project file: EOF while parsing a value at line 1 column 0"},
        WholeCase{" \n\t ", "invalid project file: EOF while parsing a value at line 2 column 2"},
        WholeCase{"\xEF\xBB\xBF" + minimal_file(), "invalid project file: expected value at line 1 column 1"},
        WholeCase{R"({"format_version": 1})", "invalid project file: missing field `project` at line 1 column 21"},
        WholeCase{replaced(minimal_file(), R"(,"nodal_loads":[])", ""),
                  "invalid project file: missing field `nodal_loads` at line 1 column " +
                      std::to_string(minimal_file().size() - 17)},
        WholeCase{replaced(replaced(minimal_file(), R"(,"nodes":[])", ""), R"("units":)" + kUnits + ",", ""),
                  "invalid project file: missing field `units` at line 1 column " +
                      std::to_string(minimal_file().size() - 11 - 9 - kUnits.size())},
        WholeCase{R"({"format_version":1,})", "invalid project file: trailing comma at line 1 column 21"},
        WholeCase{R"({"format_version":1} x)", "invalid project file: trailing characters at line 1 column 22"},
        WholeCase{R"({"format_version":1 "a":1})", "invalid project file: expected `,` or `}` at line 1 column 21"},
        WholeCase{R"({"format_version" 1})", "invalid project file: expected `:` at line 1 column 19"},
        WholeCase{R"({"format_version":1,2:1})", "invalid project file: key must be a string at line 1 column 21"},
        WholeCase{R"({"format_version":1,"a":[1 2]})", "invalid project file: expected `,` or `]` at line 1 column 28"},
        WholeCase{R"({"format_version":1,"a":[1,]})", "invalid project file: trailing comma at line 1 column 28"},
        WholeCase{R"({"format_version":1,"a":tru})", "invalid project file: expected ident at line 1 column 28"},
        WholeCase{R"({"format_version":1,"a":[)", "invalid project file: EOF while parsing a list at line 1 column 25"},
        WholeCase{R"({"format_version":1,"a":)", "invalid project file: EOF while parsing a value at line 1 column 24"},
        WholeCase{R"({"format_version":1)", "invalid project file: EOF while parsing an object at line 1 column 19"},
        WholeCase{R"({"format_version":1,"a":"x)",
                  "invalid project file: EOF while parsing a string at line 1 column 26"},
        WholeCase{R"({"format_version":01})", "invalid project file: invalid number at line 1 column 20"},
        WholeCase{R"({"format_version":1,"a":-x})", "invalid project file: invalid number at line 1 column 26"},
        WholeCase{R"({"format_version":1,"a":1.e5})", "invalid project file: invalid number at line 1 column 27"},
        WholeCase{R"({"format_version":1,"a":"\x"})", "invalid project file: invalid escape at line 1 column 27"},
        WholeCase{R"({"format_version":1,"a":"\u12G4"})", "invalid project file: invalid escape at line 1 column 30"},
        WholeCase{std::string(R"({"format_version":1,"a":")") + "\x01\"}",
                  "invalid project file: control character (\\u0000-\\u001F) found while parsing a string at line 1 "
                  "column 26"},
        WholeCase{std::string(R"({"format_version":1,"a":")") + "\xC3\x28\"}",
                  "invalid project file: invalid unicode code point at line 1 column 26"},
        WholeCase{R"({"format_version":1,"a":"\uDC00"})",
                  "invalid project file: lone leading surrogate in hex escape at line 1 column 31"},
        WholeCase{R"({"format_version":1,"a":"\uD800x"})",
                  "invalid project file: unexpected end of hex escape at line 1 column 32"},
        WholeCase{R"({"format_version":1,"a":"\uD800\u0041"})",
                  "invalid project file: lone leading surrogate in hex escape at line 1 column 37"},
        WholeCase{std::string(128, '['), "invalid project file: recursion limit exceeded at line 1 column 128"},
        WholeCase{"{\"format_version\":1,\"deep\":" + std::string(127, '[') + std::string(127, ']') + "}",
                  "invalid project file: recursion limit exceeded at line 1 column 154"},
        WholeCase{"{\"format_version\":1,\"deep\":" + std::string(126, '[') + std::string(126, ']') + "}",
                  "invalid project file: unknown field `deep`, expected " + kTopKeys + " at line 1 column 26"}));

// The version is read by a pass of its own, so a file of version 0 gets the version message in
// spite of its unknown contents. Only a plain integer that fits 64 bits counts: `1.0`, `1e0`, `-0`
// and 2^64 are all refused as non-integer. A list is accepted in place of the object, its first
// element being the version, so `[1]` passes this step and fails in the next, which wants 15
// elements. The 127 nested lists are within the depth limit, but their first element is no
// integer.
INSTANTIATE_TEST_SUITE_P(
    Version, WholeFileRefusal,
    ::testing::Values(
        WholeCase{replaced(minimal_file(), "\"format_version\":1", "\"format_version\":2"),
                  "project format version 2 is not supported (this build reads version 1)"},
        WholeCase{R"({"format_version":0,"anything":[{"x":null}]})",
                  "project format version 0 is not supported (this build reads version 1)"},
        WholeCase{R"({})", "invalid project file: missing or non-integer `format_version`"},
        WholeCase{R"({"format_version":null})", "invalid project file: missing or non-integer `format_version`"},
        WholeCase{R"({"format_version":1.0})", "invalid project file: missing or non-integer `format_version`"},
        WholeCase{R"({"format_version":1e0})", "invalid project file: missing or non-integer `format_version`"},
        WholeCase{R"({"format_version":-0})", "invalid project file: missing or non-integer `format_version`"},
        WholeCase{R"({"format_version":"1"})", "invalid project file: missing or non-integer `format_version`"},
        WholeCase{R"({"format_version":18446744073709551616})",
                  "invalid project file: missing or non-integer `format_version`"},
        WholeCase{R"({"format_version":1,"format_version":1})",
                  "invalid project file: duplicate field `format_version` at line 1 column 36"},
        WholeCase{"5",
                  "invalid project file: invalid type: integer `5`, expected struct VersionProbe at line 1 column 1"},
        WholeCase{"[]",
                  "invalid project file: invalid length 0, expected struct VersionProbe with 1 element at line 1 "
                  "column 2"},
        WholeCase{"[1,2]", "invalid project file: trailing characters at line 1 column 4"},
        WholeCase{"[1]",
                  "invalid project file: invalid length 1, expected struct ProjectFileV1 with 15 elements at "
                  "line 1 column 3"},
        WholeCase{std::string(127, '[') + std::string(127, ']'),
                  "invalid project file: missing or non-integer `format_version`"}));

// These texts are well formed and fail on their way into the model, so the errors name an item
// instead of a line and column. Where a case holds two faults, it fixes which is reported: force
// before moment, a repeated node before a wrong moment unit, a section's colour before its
// repeated id or its nested part, and a repeated support displacement before the repeated load
// case. Parts are counted from 1, so the generic one in second place is part 2.
INSTANTIATE_TEST_SUITE_P(
    Conversion, WholeFileRefusal,
    ::testing::Values(
        WholeCase{replaced(minimal_file(), "\"kN·m\"", "\"kN*m\""), "unknown unit `kN*m` for `units.moment`"},
        WholeCase{replaced(replaced(minimal_file(), "\"kN·m\"", "\"kNm\""), "\"kN\"", "\"KN\""),
                  "unknown unit `KN` for `units.force`"},
        WholeCase{replaced(minimal_file(), R"("length":"m")", R"("length":"")"), "unknown unit `` for `units.length`"},
        WholeCase{replaced(minimal_file(), R"("rotation":"rad")", R"("rotation":"rad","area":"m2")"),
                  "unknown unit `m2` for `units.area`"},
        WholeCase{with_value("nodes", R"([{"id":4,"x":0,"y":0},{"id":4,"x":1,"y":0}])"),
                  "invalid project file: node 4 already exists"},
        WholeCase{replaced(with_value("nodes", R"([{"id":4,"x":0,"y":0},{"id":4,"x":1,"y":0}])"), "\"kN·m\"", "\"x\""),
                  "invalid project file: node 4 already exists"},
        WholeCase{with_value("members", "[" + replaced(kMember, "\"id\":1", "\"id\":0") + "}]"),
                  "invalid project file: member 0 has invalid ID 0; IDs must be positive integers"},
        WholeCase{with_value("supports", R"([{"node_id":7,"ux":true,"uy":true,"rz":true},[7,false,true,false]])"),
                  "invalid project file: support at node 7 already exists"},
        WholeCase{with_value("supports", R"([[0,false,true,false]])"),
                  "invalid project file: support at node 0 has invalid ID 0; IDs must be positive integers"},
        WholeCase{with_value("sections", R"([{"id":3,"name":"S","shape":{"type":"circular","diameter":1},)"
                                         R"("display_color":"red"}])"),
                  "invalid `display_color` `red` for section 3: expected `#rrggbb`"},
        WholeCase{with_value("sections", R"([{"id":1,"name":"S","shape":["circular",1]},{"id":1,"name":"T",)"
                                         R"("shape":["circular",1],"display_color":"#abcdeg"}])"),
                  "invalid `display_color` `#abcdeg` for section 1: expected `#rrggbb`"},
        WholeCase{with_value("sections", R"([{"id":9,"name":"S","shape":{"type":"built_up","parts":[)"
                                         R"([null,["circular",1],0,0],[null,["generic",1,1],0,0]]}}])"),
                  "invalid project file: section 9, part 2: a generic part has no geometry"},
        WholeCase{with_value("sections", R"([{"id":9,"name":"S","display_color":"#zzzzzz","shape":{"type":"built_up",)"
                                         R"("parts":[[null,["built_up",[]],0,0]]}}])"),
                  "invalid `display_color` `#zzzzzz` for section 9: expected `#rrggbb`"},
        WholeCase{with_value("sections", R"([{"id":9,"name":"S","shape":{"type":"built_up","parts":[)"
                                         R"({"shape":[11,[]],"offset_x":0,"offset_y":0}]}}])"),
                  "invalid project file: section 9, part 1: a built-up part cannot nest"},
        WholeCase{with_value("load_cases", R"([{"id":1,"name":"L","active":true,"support_displacements":[)"
                                           R"([5,0,0,0],[5,1,0,0]]},{"id":1,"name":"M","active":true}])"),
                  "invalid project file: load case 1 defines more than one support displacement for node 5"}));

// The reader and the loader leave references to the validator: none of these is refused.
TEST(DanglingReferences, LoadWithoutComplaint) {
  // Neither the nodes 8 and 9 nor the material, section and profile named here are in the file,
  // whose lists for them are empty or absent.
  const std::string text =
      with_value("members", R"([{"id":1,"type":"truss2d","start_node":8,"end_node":9,"material_id":5,)"
                            R"("section_id":6,"profile_id":7}])");
  // The nodal load refers to a load case and a node that do not exist, and node 1 is joined
  // through a member 42 that does not exist either. Both replacements need the lists still empty,
  // which holds because only `members` was filled before.
  const std::string with_loads = replaced(replaced(text, R"("nodal_loads":[])", R"("nodal_loads":[[1,99,98,0,0,0]])"),
                                          R"("nodes":[])", R"("nodes":[{"id":1,"x":0,"y":0,"joint_through":42}])");
  auto project = parse_project(with_loads);
  // The message after the assertion is evaluated only when it fails, so error() is not called on a
  // loaded project.
  ASSERT_TRUE(project) << project_file_error_display(project.error());
  // The dangling numbers must arrive unchanged, not dropped or set to zero, so that a later check
  // can still name them.
  EXPECT_EQ(project->joint_through.at(1), 42u);
  EXPECT_EQ(project->model.members.at(1).start_node, 8u);
}

TEST(LoadProject, MissingFileNamesPathAndOsError) {
  // The parent directory is missing as well, which gives the same ENOENT, number 2, as a missing
  // file would. The expected wording is that of Linux.
  auto project = load_project("/nonexistent/dir/project.json");
  ASSERT_FALSE(project);
  EXPECT_EQ(project_file_error_display(project.error()),
            "cannot read /nonexistent/dir/project.json: No such file or directory (os error 2)");
}

TEST(LoadProject, DirectoryIsReadError) {
  // Linux lets a directory be opened for reading but answers a read of it with EISDIR, number 21.
  // The result has to carry that error and not pass for an empty file, which would give a syntax
  // error instead.
  auto project = load_project("/");
  ASSERT_FALSE(project);
  EXPECT_EQ(project_file_error_display(project.error()), "cannot read /: Is a directory (os error 21)");
}

}  // namespace
}  // namespace corvalith::io
