/*
 * Tests the plot axis helpers as a plot chains them: AxisTickStep turns a span into a step of 1, 2
 * or 5 times a power of ten, AxisTickDecimals picks label decimals from that step, AxisTicks lists
 * whole multiples of the step inside a range, and AxisTickText writes each value.
 */
#include "app/PlotAxes.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace
{
TEST(PlotAxes, StepIsOneTwoOrFiveTimesAPowerOfTen)
{
  const struct
  {
    double Span;
    double Step;
  } cases[] = {
      {130.7, 50.0}, {6.0, 1.0},     {12.0, 2.0},     {0.00001, 0.000002},
      {1.0, 0.2},    {2500.0, 500.0}, {2e7, 5e6},      {0.0, 1.0},
      {-5.0, 1.0},   {60.0, 10.0},
  };
  // A zero or negative span still yields a step of 1.0, never zero.
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(AxisTickStep(c.Span), c.Step) << c.Span;
}

TEST(PlotAxes, DecimalsFollowTheStep)
{
  const struct
  {
    double Step;
    int Decimals;
  } cases[] = {
      {50.0, 0}, {1.0, 0}, {0.5, 1}, {0.2, 1}, {0.1, 1}, {0.05, 2},
      {0.02, 2}, {0.01, 2}, {0.002, 3}, {0.000002, 6}, {5e6, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(AxisTickDecimals(c.Step), c.Decimals) << c.Step;
}

// Every tick of an axis reads differently from its neighbours, from a 1 cm
// path to one across a continent, in km and in miles.
TEST(PlotAxes, NeighbouringLabelsDiffer)
{
  // From 0.00001 km (1 cm) to 4321 km; the set of labels must be as large as the tick list, and
  // the first tick must print as only zeros and a point.
  for (const double length : {0.00001, 0.0001, 0.003, 0.0062, 0.2, 1.0, 7.3, 130.7, 4321.0})
  {
    const double step = AxisTickStep(length);
    const std::vector<double> ticks = AxisTicks(0.0, length, step);
    ASSERT_GE(ticks.size(), 2u) << length;
    std::set<std::string> labels;
    for (const double v : ticks)
      labels.insert(AxisTickText(v, AxisTickDecimals(step)));
    EXPECT_EQ(labels.size(), ticks.size()) << length;
    EXPECT_EQ(AxisTickText(ticks.front(), AxisTickDecimals(step)).find_first_not_of("0."),
              std::string::npos)
        << length;
  }
}

TEST(PlotAxes, TicksCoverTheRangeAtWholeSteps)
{
  // Summed steps would give 0.30000000000000004 and lose the last tick.
  EXPECT_EQ(AxisTicks(0.0, 0.6, 0.1).size(), 7u);
  // Only multiples of 100 inside -37 to 412 count, so the range's own ends are not ticks.
  const std::vector<double> heights = AxisTicks(-37.0, 412.0, 100.0);
  EXPECT_EQ(heights, (std::vector<double>{0.0, 100.0, 200.0, 300.0, 400.0}));
  // A zero step or a reversed range gives an empty list.
  EXPECT_TRUE(AxisTicks(0.0, 1.0, 0.0).empty());
  EXPECT_TRUE(AxisTicks(1.0, 0.0, 0.1).empty());
}

TEST(PlotAxes, LabelsIgnoreTheSignOfZero)
{
  // Negative zero and tiny negatives that round to zero print without a minus sign.
  EXPECT_EQ(AxisTickText(-0.0, 2), "0.00");
  EXPECT_EQ(AxisTickText(-1e-12, 0), "0");
  EXPECT_EQ(AxisTickText(-200.0, 0), "-200");
  EXPECT_EQ(AxisTickText(20000000.0, 0), "20000000");
  EXPECT_EQ(AxisTickText(0.004, 3), "0.004");
}
} // namespace
