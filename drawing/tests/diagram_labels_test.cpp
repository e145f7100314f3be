// Placing a diagram's value labels: a label whose own place lies in the title block takes no place
// from another label, and still shows its value.
#include "diagram_labels.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace corvalith::drawing {
namespace {

TEST(DiagramLabels, ALabelInTheTitleBlockKeepsItsPlaceInTheContestAndThenMoves) {
  // A page of 400 × 300 px, its title block's frame from y 178 down. The larger label's own place lies
  // in the block; the place beyond the axis that it could move to is the smaller label's own place.
  DrawingTransform transform;
  transform.width = 400;
  transform.height = 300;
  PageTexts texts(transform, true);
  const std::vector<DiagramLabel> labels = {
      {.at = {200, 140}, .axis = {200, 150}, .ordinate = {0, 1}, .along = {1, 0}, .magnitude = 201, .text = "-2.01 kN"},
      {.at = {200, 185}, .axis = {200, 150}, .ordinate = {0, 1}, .along = {1, 0}, .magnitude = 234, .text = "-2.34 kN"},
  };
  const std::vector<std::optional<DiagramLabelPlace>> places = place_diagram_labels(labels, texts, 400, 300);
  ASSERT_EQ(places.size(), 2u);
  // The smaller label keeps its own place, as it did while the larger one lay in the block.
  ASSERT_TRUE(places[0].has_value());
  EXPECT_EQ(places[0]->at.x, 200.0);
  EXPECT_EQ(places[0]->at.y, 140.0);
  EXPECT_FALSE(places[0]->moved);
  // The larger one is shown too: from its own place, as a text moved out of the block.
  ASSERT_TRUE(places[1].has_value());
  EXPECT_EQ(places[1]->at.y, 185.0);
  EXPECT_TRUE(places[1]->moved);
}

}  // namespace
}  // namespace corvalith::drawing
