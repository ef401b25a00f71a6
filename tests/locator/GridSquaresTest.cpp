#include "locator/GridSquares.h"
#include "locator/Locator.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace
{
// One landmark in each land square, placed by the grid writer: the table is
// these squares and OV, whose land is a strip of foreshore south of Ravenscar
// too small to hold a landmark.
struct CLandmark
{
  const char* Square;
  const char* Place;
  double Latitude;
  double Longitude;
};

const std::vector<CLandmark> Landmarks = {
    {"HP", "Baltasound, Unst", 60.76, -0.85},      {"HT", "Foula", 60.135, -2.075},
    {"HU", "Lerwick", 60.155, -1.145},             {"HW", "North Rona", 59.12, -5.82},
    {"HX", "Sule Skerry", 59.085, -4.405},         {"HY", "Kirkwall", 58.98, -2.96},
    {"HZ", "Fair Isle", 59.53, -1.63},             {"NA", "Flannan Isles", 58.288, -7.588},
    {"NB", "Stornoway", 58.209, -6.387},           {"NC", "Cape Wrath", 58.625, -4.998},
    {"ND", "Dunnet Head", 58.67, -3.375},          {"NF", "Lochmaddy", 57.597, -7.164},
    {"NG", "Portree", 57.413, -6.196},             {"NH", "Inverness", 57.478, -4.224},
    {"NJ", "Aberdeen", 57.15, -2.10},              {"NK", "Peterhead", 57.505, -1.796},
    {"NL", "Barra Head", 56.787, -7.655},          {"NM", "Tobermory", 56.62, -6.07},
    {"NN", "Ben Nevis", 56.797, -5.004},           {"NO", "Dundee", 56.462, -2.970},
    {"NR", "Bowmore, Islay", 55.757, -6.29},       {"NS", "Glasgow", 55.861, -4.251},
    {"NT", "Edinburgh", 55.953, -3.189},           {"NU", "Holy Island", 55.669, -1.80},
    {"NW", "Corsewall Point", 55.007, -5.158},     {"NX", "Stranraer", 54.903, -5.024},
    {"NY", "Carlisle", 54.89, -2.93},              {"NZ", "Newcastle", 54.978, -1.61},
    {"SC", "Douglas, Isle of Man", 54.15, -4.48},  {"SD", "Lancaster", 54.047, -2.80},
    {"SE", "York", 53.96, -1.08},                  {"SH", "Snowdon", 53.068, -4.076},
    {"SJ", "Chester", 53.19, -2.89},               {"SK", "Nottingham", 52.95, -1.15},
    {"SM", "St Davids", 51.88, -5.27},             {"SN", "Aberystwyth", 52.415, -4.08},
    {"SO", "Hereford", 52.056, -2.716},            {"SP", "Oxford", 51.752, -1.258},
    {"SR", "St Govan's Head", 51.598, -4.935},     {"SS", "Lundy", 51.18, -4.67},
    {"ST", "Bristol", 51.455, -2.59},              {"SU", "Southampton", 50.90, -1.40},
    {"SV", "St Mary's, Scilly", 49.915, -6.31},    {"SW", "Land's End", 50.066, -5.714},
    {"SX", "Plymouth", 50.371, -4.143},            {"SY", "Portland Bill", 50.514, -2.457},
    {"SZ", "Newport, Isle of Wight", 50.70, -1.29}, {"TA", "Flamborough Head", 54.116, -0.077},
    {"TF", "Boston", 52.977, -0.026},              {"TG", "Norwich", 52.63, 1.297},
    {"TL", "Cambridge", 52.205, 0.119},            {"TM", "Ipswich", 52.059, 1.155},
    {"TQ", "Charing Cross", 51.5074, -0.1278},     {"TR", "Dover", 51.127, 1.313},
    {"TV", "Beachy Head", 50.734, 0.241},
};

TEST(GridSquares, LandSquaresAreTheSquaresOfBritishLandmarks)
{
  std::set<std::string> squares = {"OV"};
  for (const CLandmark& landmark : Landmarks)
  {
    SCOPED_TRACE(landmark.Place);
    const std::string reference = CLocator(landmark.Latitude, landmark.Longitude)
                                      .GetTextAs(LocatorFormatGridReference, 6);
    EXPECT_EQ(reference.substr(0, 2), landmark.Square) << reference;
    squares.insert(landmark.Square);
  }
  const std::set<std::string> table(BritishLandSquares.begin(), BritishLandSquares.end());
  EXPECT_EQ(table, squares);
  EXPECT_EQ(table.size(), BritishLandSquares.size()); // no square twice
  for (const std::string& square : table)
  {
    EXPECT_TRUE(GridSquareHoldsLand(square[0], square[1])) << square;
    EXPECT_TRUE(GridSquareHoldsLand(square[0] + ('a' - 'A'), square[1] + ('a' - 'A'))) << square;
  }
}

TEST(GridSquares, SeaSquaresHoldNoLand)
{
  struct CSea
  {
    const char* Square;
    const char* Why;
  };
  const std::vector<CSea> cases = {
      {"JO", "North Sea off Norway"},   {"TB", "North Sea off Lincolnshire"},
      {"TW", "Channel and France"},     {"NE", "sea east of Orkney"},
      {"NP", "sea east of Aberdeen"},   {"SG", "Irish Sea and Ireland"},
      {"SB", "Irish Sea"},              {"HV", "Atlantic west of Lewis"},
      {"OA", "Norwegian Sea"},          {"NV", "Ireland, not Britain"},
  };
  for (const CSea& c : cases)
    EXPECT_FALSE(GridSquareHoldsLand(c.Square[0], c.Square[1])) << c.Square << ": " << c.Why;
  // Not grid squares at all.
  EXPECT_FALSE(GridSquareHoldsLand('I', 'O'));
  EXPECT_FALSE(GridSquareHoldsLand('N', 'I'));
  EXPECT_FALSE(GridSquareHoldsLand('\0', 'A'));
}
} // namespace
