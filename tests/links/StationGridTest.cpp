#include "links/StationGrid.h"

#include <gtest/gtest.h>

TEST(StationGrid, GridsAreCheckedAndCapitalised)
{
  const std::pair<const char*, const char*> cases[] = {
      {"FN42", "FN42"},     {"fn42ab", "FN42AB"}, {"IO91wm", "IO91WM"}, {"JO01AA55", "JO01AA55"},
      {"RR99XX99", "RR99XX99"}, {"", ""},       {"F", ""},            {"FN4", ""},
      {"FN42a", ""},        {"SN42", ""},         {"FN42AY", ""},       {"FNAB", ""},
      {"FN42AB5", ""},      {"FN42AB5X", ""},     {"FN42ABCD", ""},     {"FN42AB55XX", ""},
      {"FN 42", ""},
  };
  for (const auto& [grid, normal] : cases)
    EXPECT_EQ(NormalGrid(grid), normal) << grid;
}

TEST(StationGrid, CallSignsAreLettersDigitsAndSlashes)
{
  const std::pair<const char*, const char*> cases[] = {
      {"K1ABC", "K1ABC"}, {"vp2e/k1abc/p", "VP2E/K1ABC/P"}, {"", ""}, {"K1 ABC", ""},
      {"K1ABC<b>", ""},   {"ABCDEFGHIJKLMNOPQ", ""},         {"ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNOP"},
  };
  for (const auto& [call, normal] : cases)
    EXPECT_EQ(NormalCallSign(call), normal) << call;
}
