// The field tables, readers and writers of the file's top level and settings, and the version probe.

#include "schema_v1/project_file_v1.hpp"

#include "schema_v1/field_table.hpp"
#include "schema_v1/load_records.hpp"
#include "schema_v1/record_rules.hpp"
#include "schema_v1/section_records.hpp"
#include "schema_v1/structure_records.hpp"

namespace corvalith::io::schema_v1 {
namespace {

// The switch names every pinned result: one without its name, or with a `default:`
// in its stead, fails the build.
#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wswitch"
#pragma GCC diagnostic error "-Wswitch-enum"
constexpr auto kPinnedResults =
    core::enum_names<PinnedResult>([](PinnedResult kind) -> std::optional<std::string_view> {
      switch (kind) {
        case PinnedResult::Deflection:
          return "deflection";
        case PinnedResult::Moment:
          return "moment";
        case PinnedResult::Shear:
          return "shear";
        case PinnedResult::Axial:
          return "axial";
        case PinnedResult::Reaction:
          return "reaction";
      }
      // A value that matches none of the enumerators falls out of the switch and has no name.
      return std::nullopt;
    });
#pragma GCC diagnostic pop

// These two codecs serve both the tables below and the stand-alone read and write functions at the
// end, so a name is spelled the same in either place.
const auto kAnalysisOrder = enum_codec(core::kAnalysisOrderFileNames);
const auto kPinnedResult = enum_codec(kPinnedResults);

// The table is built on the first call and lives until the program ends. Reading and writing both
// go through it, so a change to a key, its codec or its required flag acts on both directions at
// once. RecordCodec keeps the address of such a table, which is why the function returns a
// reference to a static and not a value.
const RecordTable<ProjectV1>& project_table() {
  static const RecordTable<ProjectV1> table{
      "struct ProjectV1",
      {field("name", kRequired, &ProjectV1::name, TextCodec{}),
       field("description", kOptional, &ProjectV1::description, optional_of(TextCodec{})),
       field("author", kOptional, &ProjectV1::author, optional_of(TextCodec{}))}};
  return table;
}

// The unit labels are taken here as plain text; whether a label is known is decided later by
// units_from_v1. The keys "area" and "inertia" may be missing, and the conversion then falls back
// to square centimetres and centimetres to the fourth.
const RecordTable<UnitsV1>& units_table() {
  static const RecordTable<UnitsV1> table{
      "struct UnitsV1",
      {field("length", kRequired, &UnitsV1::length, TextCodec{}),
       field("section_dimension", kRequired, &UnitsV1::section_dimension, TextCodec{}),
       field("force", kRequired, &UnitsV1::force, TextCodec{}),
       field("moment", kRequired, &UnitsV1::moment, TextCodec{}),
       field("distributed_load", kRequired, &UnitsV1::distributed_load, TextCodec{}),
       field("stress", kRequired, &UnitsV1::stress, TextCodec{}),
       field("displacement", kRequired, &UnitsV1::displacement, TextCodec{}),
       field("rotation", kRequired, &UnitsV1::rotation, TextCodec{}),
       field("area", kOptional, &UnitsV1::area, optional_of(TextCodec{})),
       field("inertia", kOptional, &UnitsV1::inertia, optional_of(TextCodec{}))}};
  return table;
}

// The four keys may be missing, yet the members are plain numbers without an optional around them.
// The conversion therefore copies all four and cannot tell a given value from one that was left
// out.
const RecordTable<SecondOrderV1>& second_order_table() {
  static const RecordTable<SecondOrderV1> table{
      "struct SecondOrderV1",
      {field("max_iterations", kOptional, &SecondOrderV1::max_iterations, U32Codec{}),
       field("displacement_tolerance", kOptional, &SecondOrderV1::displacement_tolerance, F64Codec{}),
       field("residual_tolerance", kOptional, &SecondOrderV1::residual_tolerance, F64Codec{}),
       field("member_subdivisions", kOptional, &SecondOrderV1::member_subdivisions, U32Codec{})}};
  return table;
}

// The nested record is described by a pointer to second_order_table(), which stays valid because
// that table is a static too.
const RecordTable<AnalysisV1>& analysis_table() {
  static const RecordTable<AnalysisV1> table{
      "struct AnalysisV1",
      {field("order", kOptional, &AnalysisV1::order, kAnalysisOrder),
       field("second_order", kOptional, &AnalysisV1::second_order, RecordCodec<SecondOrderV1>{&second_order_table()})}};
  return table;
}

// The probe must get through files whose other keys it knows nothing about, so undeclared keys are
// skipped instead of refused. Without that flag the first key beside "format_version" would stop
// it.
const RecordShape& version_probe_shape() {
  static const RecordShape shape = [] {
    RecordShape probe = record_shape("struct VersionProbe", {"format_version"}, {false});
    probe.skip_undeclared = true;
    probe.required_in_array = {true};
    return probe;
  }();
  return shape;
}

/// A list of records read and written by the record's own functions; `always` writes an empty list too.
template <class T>
struct RecordListCodec {
  // The two functions are not symmetrical: the reader takes in the whole array, while the writer
  // puts out a single item and leaves the brackets to write() below.
  Read<std::vector<T>> (*read_list)(JsonReader&);
  void (*write_item)(PrettyWriter&, const T&);
  // Lists whose key is required keep the default, so that an empty list still produces the key the
  // reader insists on. The tables pass false only for lists whose key is optional.
  bool always = true;
  Read<std::vector<T>> read(JsonReader& r) const { return read_list(r); }
  void write(PrettyWriter& w, const std::vector<T>& items) const {
    w.begin_array();
    for (const T& item : items) write_item(w, item);
    w.end_array();
  }
  bool written(const std::vector<T>& items) const { return always || !items.empty(); }
};

/// The pinned result kinds as an array of names, left out when none.
struct PinnedResultSetCodec {
  // Collecting into a set drops repeats: ["moment", "moment"] gives one kind. The order in the
  // file is lost as well, since write() follows the order of the set.
  Read<std::set<PinnedResult>> read(JsonReader& r) const {
    std::set<PinnedResult> kinds;
    CORVALITH_TRY_VOID(read_list(r, [&](JsonReader& rr) -> ReadStatus {
      // A name that is not known leaves the lambda here, and the surrounding CORVALITH_TRY_VOID
      // then passes the failure on to the caller of read().
      CORVALITH_TRY(kind, kPinnedResult.read(rr));
      kinds.insert(kind);
      return {};
    }));
    return kinds;
  }
  void write(PrettyWriter& w, const std::set<PinnedResult>& kinds) const {
    w.begin_array();
    for (const PinnedResult kind : kinds) kPinnedResult.write(w, kind);
    w.end_array();
  }
  // An empty set leaves the key out, which reads back as an empty set because "pinned_results" is
  // optional in the table below.
  bool written(const std::set<PinnedResult>& kinds) const { return !kinds.empty(); }
};

// Ties the whole file together: the small records come in through their own tables, the entity
// lists through the functions of the other record headers. A list that may be absent needs both
// kOptional and the false flag of RecordListCodec; with kRequired and false, an empty list would
// be written without its key and the file could not be read again. "analysis" is an optional
// record, so a missing key stays distinct from settings that were spelled out.
const RecordTable<ProjectFileV1>& project_file_table() {
  using F = ProjectFileV1;
  static const RecordTable<F> table{
      "struct ProjectFileV1",
      {field("format_version", kRequired, &F::format_version, U32Codec{}),
       field("project", kRequired, &F::project, RecordCodec<ProjectV1>{&project_table()}),
       field("units", kRequired, &F::units, RecordCodec<UnitsV1>{&units_table()}),
       field("materials", kRequired, &F::materials,
             RecordListCodec<MaterialV1>{read_material_v1_list, write_material_v1}),
       field("sections", kRequired, &F::sections, RecordListCodec<SectionV1>{read_section_v1_list, write_section_v1}),
       field("member_profiles", kOptional, &F::member_profiles,
             RecordListCodec<MemberProfileV1>{read_member_profile_v1_list, write_member_profile_v1, false}),
       field("nodes", kRequired, &F::nodes, RecordListCodec<NodeV1>{read_node_v1_list, write_node_v1}),
       field("members", kRequired, &F::members, RecordListCodec<MemberV1>{read_member_v1_list, write_member_v1}),
       field("supports", kRequired, &F::supports, RecordListCodec<SupportV1>{read_support_v1_list, write_support_v1}),
       field("load_cases", kRequired, &F::load_cases,
             RecordListCodec<LoadCaseV1>{read_load_case_v1_list, write_load_case_v1}),
       field("nodal_loads", kRequired, &F::nodal_loads,
             RecordListCodec<NodalLoadV1>{read_nodal_load_v1_list, write_nodal_load_v1}),
       field("member_loads", kOptional, &F::member_loads,
             RecordListCodec<MemberLoadV1>{read_member_load_v1_list, write_member_load_v1, false}),
       field("load_combinations", kOptional, &F::load_combinations,
             RecordListCodec<LoadCombinationV1>{read_load_combination_v1_list, write_load_combination_v1, false}),
       field("analysis", kOptional, &F::analysis, optional_of(RecordCodec<AnalysisV1>{&analysis_table()})),
       field("pinned_results", kOptional, &F::pinned_results, PinnedResultSetCodec{})}};
  return table;
}

}  // namespace

Read<core::AnalysisOrder> read_analysis_order_v1(JsonReader& reader) {
  return kAnalysisOrder.read(reader);
}

void write_analysis_order_v1(PrettyWriter& writer, core::AnalysisOrder order) {
  kAnalysisOrder.write(writer, order);
}

Read<PinnedResult> read_pinned_result_v1(JsonReader& reader) {
  return kPinnedResult.read(reader);
}

void write_pinned_result_v1(PrettyWriter& writer, PinnedResult kind) {
  kPinnedResult.write(writer, kind);
}

// This pair and the ones below pass a record through its table, the same table the enclosing
// record uses, so a record handled alone follows the same rules as inside a whole file.
Read<ProjectV1> read_project_v1(JsonReader& reader) {
  return read_by_table(reader, project_table());
}

void write_project_v1(PrettyWriter& w, const ProjectV1& p) {
  write_by_table(w, project_table(), p);
}

Read<UnitsV1> read_units_v1(JsonReader& reader) {
  return read_by_table(reader, units_table());
}

void write_units_v1(PrettyWriter& w, const UnitsV1& u) {
  write_by_table(w, units_table(), u);
}

Read<SecondOrderV1> read_second_order_v1(JsonReader& reader) {
  return read_by_table(reader, second_order_table());
}

void write_second_order_v1(PrettyWriter& w, const SecondOrderV1& s) {
  write_by_table(w, second_order_table(), s);
}

Read<AnalysisV1> read_analysis_v1(JsonReader& reader) {
  return read_by_table(reader, analysis_table());
}

void write_analysis_v1(PrettyWriter& w, const AnalysisV1& a) {
  write_by_table(w, analysis_table(), a);
}

// Reads the one object and stops there. Text after the closing brace is the concern of
// parse_project_file_v1.
Read<ProjectFileV1> read_project_file_v1(JsonReader& reader) {
  return read_by_table(reader, project_file_table());
}

void write_project_file_v1(PrettyWriter& w, const ProjectFileV1& f) {
  write_by_table(w, project_file_table(), f);
}

// The value under "format_version" is kept as read and compared with nothing here, so the caller
// has to settle the version first, for which parse_version_probe exists. Errors pass through the
// reader's to_json_error before they leave, so the reader must still be alive at that point.
core::Expected<ProjectFileV1, JsonError> parse_project_file_v1(std::string_view text) {
  JsonReader reader(text);
  auto file = read_project_file_v1(reader);
  if (!file) return core::unexpected(reader.to_json_error(file.error()));
  // A complete object followed by more text, such as "{...} 1", passes the record reader and is
  // refused only here.
  if (auto end = reader.end_of_document(); !end) return core::unexpected(reader.to_json_error(end.error()));
  // The result type differs from that of `file`, so the record is moved out by hand; without the
  // move all its lists would be copied.
  return std::move(*file);
}

// Looks at one character and parses nothing further, so a text that breaks off right after its
// first brace still answers true.
bool opens_with_object(std::string_view text) {
  JsonReader reader(text);
  return reader.peek() == '{';
}

// Although one key is kept, the whole text has to be well formed: a syntax error far behind
// "format_version" makes the probe fail instead of returning the version.
core::Expected<VersionProbe, JsonError> parse_version_probe(std::string_view text) {
  JsonReader reader(text);
  VersionProbe probe;
  const auto& shape = version_probe_shape();
  // The field index goes unused because the shape declares a single field, so the callback can
  // only be about "format_version".
  auto ok = read_record(reader, shape, [&](JsonReader& r, std::size_t) -> ReadStatus {
    // Only a scalar can be a version: a container is checked and passed over, its kind kept.
    if (const auto c = r.peek(); c == '[' || c == '{') {
      if (auto skipped = r.skip_value(); !skipped) return skipped;
      // Only the kind is set, not the contents. A caller can thus tell "format_version": [1] from
      // a missing key and report what stood there.
      probe.format_version.emplace();
      probe.format_version->kind = c == '[' ? BufferedValue::Kind::Array : BufferedValue::Kind::Object;
      return {};
    }
    CORVALITH_TRY(value, r.buffered());
    // Null leaves the optional empty, the same result as a missing key, while a number or a text
    // is kept for the caller to judge.
    if (value.kind != BufferedValue::Kind::Null) probe.format_version = std::move(value);
    return {};
  });
  if (!ok) return core::unexpected(reader.to_json_error(ok.error()));
  if (auto end = reader.end_of_document(); !end) return core::unexpected(reader.to_json_error(end.error()));
  return probe;
}

}  // namespace corvalith::io::schema_v1
