// Case selection: ids before names, names in any letter case, and the cases a command runs by default.

#include "corvalith/documents/case_selection.hpp"

#include <gtest/gtest.h>

#include "case_selection_internal.hpp"

namespace corvalith::documents {
namespace {

// Checks how a typed id or name becomes load case and combination ids, and what is chosen when
// nothing is named. The lookup is tested first on bare id and name lists. The two selection tests
// then work on small models built by this helper, change the active flags afterwards, and read
// either the ids or the error text. The helper files an entry under its own id, so map key and id
// field agree, and leaves the active flag at its default, which the tests expect to mean active.
core::Model model_with_cases(const std::vector<std::pair<core::Id, std::string>>& cases,
                             const std::vector<std::pair<core::Id, std::string>>& combinations = {}) {
  core::Model model;
  for (auto& [id, name] : cases) {
    core::LoadCase c;
    c.id = id;
    c.name = name;
    model.load_cases[id] = c;
  }
  for (auto& [id, name] : combinations) {
    core::LoadCombination c;
    c.id = id;
    c.name = name;
    model.load_combinations[id] = c;
  }
  return model;
}

TEST(FindCaseOrCombination, IdsWinOverNamesAndNamesIgnoreCase) {
  struct Row {
    IdNameList list;
    std::string text;
    std::optional<core::Id> id;
    std::string message;
  };
  // `12` is merely the name of case 3 in this list, so the lookup gives 3. The next list also has
  // a case with id 12, and there the same text must give 12.
  const IdNameList numbered{{3, "12"}, {5, "Wind"}};
  const IdNameList with12{{3, "12"}, {12, "other"}};
  // `+5` and `005` read as the number 5, while a minus sign, a leading space or a lone `+` does
  // not, and such text then fails as a name too. The twenty-digit text exceeds even a 64-bit
  // integer, so it can match only as a name. `DEAD` fits two names once case is ignored, and is
  // refused rather than given to the first.
  const std::vector<Row> rows = {
      {numbered, "12", 3, ""},
      {with12, "12", 12, ""},
      {numbered, "+5", 5, ""},
      {numbered, "005", 5, ""},
      {numbered, "WIND", 5, ""},
      {numbered, "-5", std::nullopt, "no load case matches `-5`"},
      {numbered, " 5", std::nullopt, "no load case matches ` 5`"},
      {numbered, "", std::nullopt, "no load case matches ``"},
      {numbered, "+", std::nullopt, "no load case matches `+`"},
      {numbered, "0", std::nullopt, "no load case matches `0`"},
      {{{1, "99999999999999999999"}}, "99999999999999999999", 1, ""},
      {{{1, "Dead"}, {2, "dead"}}, "DEAD", std::nullopt, "several load cases are named `DEAD`; use its ID"},
      // Full Unicode lower-casing, not only ASCII.
      {{{4, "Schnee Ä"}}, "SCHNEE ä", 4, ""},
  };
  for (const Row& row : rows) {
    // The last argument is the noun used in the error texts, which is why the messages speak of a
    // load case.
    auto got = find_case_or_combination(row.list, row.text, "load case");
    if (row.id) {
      ASSERT_TRUE(got) << row.text << ": " << got.error();
      EXPECT_EQ(*got, *row.id) << row.text;
    } else {
      ASSERT_FALSE(got) << row.text;
      EXPECT_EQ(got.error(), row.message);
    }
  }
  // A word-final capital sigma lower-cases to the final form.
  auto sigma = find_case_or_combination({{6, "ΟΔΟΣ"}}, "οδος", "load case");
  EXPECT_TRUE(sigma);
  // The typed text ends in the ordinary small sigma, which lower-casing leaves alone, while the
  // stored name ends in the final form. Names are compared lower-cased, not case-folded, so the
  // two differ.
  auto not_final = find_case_or_combination({{6, "ΟΔΟΣ"}}, "οδοσ", "load case");
  EXPECT_FALSE(not_final);
}

TEST(SelectCases, NamedOrEveryActiveCaseAndEveryCombination) {
  core::Model model = model_with_cases({{1, "Dead"}, {2, "Live"}, {3, "Old"}}, {{7, "ULS"}});
  // Case 3 stays in the model but drops out of the default choice, which is why 1 and 2 are
  // expected below.
  model.load_cases[3].active = false;

  auto all = select_cases(model, {});
  ASSERT_TRUE(all);
  EXPECT_EQ(all->load_cases, (std::vector<core::Id>{1, 2}));
  EXPECT_EQ(all->combinations, (std::vector<core::Id>{7}));

  // Naming a case overrides its inactive flag, and naming just a case brings in no combinations.
  auto inactive = select_cases(model, {std::string("old"), std::nullopt, std::nullopt});
  ASSERT_TRUE(inactive);
  EXPECT_EQ(inactive->load_cases, (std::vector<core::Id>{3}));
  EXPECT_TRUE(inactive->combinations.empty());

  auto both = select_cases(model, {std::string("1"), std::string("uls"), std::nullopt});
  ASSERT_TRUE(both);
  EXPECT_EQ(both->load_cases, (std::vector<core::Id>{1}));
  EXPECT_EQ(both->combinations, (std::vector<core::Id>{7}));

  auto missing = select_cases(model, {std::nullopt, std::string("Wind"), std::nullopt});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "no load combination matches `Wind`");

  // A missing case is reported before the combination is looked at.
  auto first = select_cases(model, {std::string("x"), std::string("y"), std::nullopt});
  ASSERT_FALSE(first);
  EXPECT_EQ(first.error(), "no load case matches `x`");

  core::Model empty = model_with_cases({{1, "Dead"}});
  empty.load_cases[1].active = false;
  // With nothing to run the result is an error, not an empty selection.
  auto nothing = select_cases(empty, {});
  ASSERT_FALSE(nothing);
  EXPECT_EQ(nothing.error(), "the project has no active load case and no load combination");
}

TEST(SelectSingleCase, DefaultsToTheFirstActiveCase) {
  core::Model model = model_with_cases({{2, "Dead"}, {4, "Live"}}, {{9, "ULS"}});
  // Switching off case 2 shows that the default is the lowest active id, 4, not simply the first
  // case.
  model.load_cases[2].active = false;
  auto first = select_single_case(model, {});
  ASSERT_TRUE(first);
  EXPECT_EQ(*first, (CaseSelection{SelectionKind::LoadCase, 4}));

  auto combination = select_single_case(model, {std::nullopt, std::string("9"), std::nullopt});
  ASSERT_TRUE(combination);
  EXPECT_EQ(*combination, (CaseSelection{SelectionKind::LoadCombination, 9}));

  // Both ids exist, yet the pair is refused: a single result is wanted here, whereas select_cases
  // accepts both.
  auto both = select_single_case(model, {std::string("4"), std::string("9"), std::nullopt});
  ASSERT_FALSE(both);
  EXPECT_EQ(both.error(), "name either --case or --combination, not both");

  model.load_cases[4].active = false;
  // Combination 9 is still in the model, but it does not step in as a default; it has to be named.
  auto none = select_single_case(model, {});
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error(), "the project has no active load case");
}

}  // namespace
}  // namespace corvalith::documents
