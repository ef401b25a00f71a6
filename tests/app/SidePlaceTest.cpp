#include "app/SidePlace.h"

#include <gtest/gtest.h>

namespace
{
const CPlaceRect Screen{0, 0, 1280, 1024};

// Beside the main window where the screen has room, never over it then, and
// always wholly on the screen.
TEST(SidePlace, BesideOnTheSideWithRoom)
{
  const struct
  {
    const char* Name;
    CPlaceRect Main;
    int Width, Height;
    CPlaceRect Expected;
  } cases[] = {
      {"room on the right", {100, 50, 340, 500}, 500, 400, {448, 50, 500, 400}},
      {"room only on the left", {800, 50, 340, 500}, 500, 400, {292, 50, 500, 400}},
      // The main window at the right edge of the screen.
      {"right edge", {940, 0, 340, 500}, 600, 400, {332, 0, 600, 400}},
      {"exactly fits on the right", {0, 0, 340, 500}, 932, 300, {348, 0, 932, 300}},
      // Top edges level unless that would leave the screen at the bottom.
      {"low main window", {100, 900, 340, 124}, 500, 400, {448, 624, 500, 400}},
  };
  for (const auto& c : cases)
  {
    const CPlaceRect placed = PlaceBeside(c.Main, c.Width, c.Height, 200, 150, Screen);
    EXPECT_EQ(placed, c.Expected) << c.Name << ": " << placed.Left << "," << placed.Top << " "
                                  << placed.Width << "x" << placed.Height;
    EXPECT_FALSE(placed.Overlaps(c.Main)) << c.Name;
    EXPECT_TRUE(Screen.Contains(placed)) << c.Name;
  }
}

// The main window in the middle of a screen too narrow for the window on
// either side: narrowed into a room, the right one while it has room for the
// window's least width.
TEST(SidePlace, NarrowedIntoARoom)
{
  const CPlaceRect main{470, 100, 340, 500}; // 462 usable on the right, 462 on the left
  CPlaceRect placed = PlaceBeside(main, 760, 420, 400, 200, Screen);
  EXPECT_EQ(placed, (CPlaceRect{818, 100, 462, 420}));
  EXPECT_FALSE(placed.Overlaps(main));

  const CPlaceRect nearlyMiddle{440, 100, 400, 500}; // 432 usable on the right, 432 on the left
  placed = PlaceBeside(nearlyMiddle, 760, 420, 420, 200, Screen);
  EXPECT_EQ(placed, (CPlaceRect{848, 100, 432, 420}));
  placed = PlaceBeside({430, 100, 400, 500}, 760, 420, 420, 200, Screen); // 442 right, 422 left
  EXPECT_EQ(placed, (CPlaceRect{838, 100, 442, 420}));
  placed = PlaceBeside({450, 100, 400, 500}, 760, 420, 420, 200, Screen); // 422 right, 442 left
  EXPECT_EQ(placed, (CPlaceRect{858, 100, 422, 420}));

  const CPlaceRect leftish{700, 100, 340, 500}; // more room on the left
  placed = PlaceBeside(leftish, 900, 420, 400, 200, Screen);
  EXPECT_EQ(placed, (CPlaceRect{0, 100, 692, 420}));
  EXPECT_FALSE(placed.Overlaps(leftish));
}

// A window that cannot shrink into either room stays on the screen and
// covers as little of the main window as it can.
TEST(SidePlace, TooWideForEitherRoomStaysOnTheScreen)
{
  const CPlaceRect small{0, 0, 800, 800};
  const CPlaceRect main{229, 200, 342, 400};
  const CPlaceRect placed = PlaceBeside(main, 740, 500, 400, 300, small);
  EXPECT_TRUE(small.Contains(placed));
  EXPECT_EQ(placed.Width, 400);
  EXPECT_EQ(placed.Left, 400); // from the right edge of the screen inwards
}

// Larger than the screen: fitted to it, whatever its least size says.
TEST(SidePlace, LargerThanTheScreenIsFitted)
{
  const CPlaceRect placed = PlaceBeside({100, 100, 340, 500}, 3000, 2000, 1500, 1100, Screen);
  EXPECT_EQ(placed, Screen);
  // A screen that does not start at 0,0 (a second monitor, a panel on top).
  const CPlaceRect second{1280, 30, 1920, 1050};
  const CPlaceRect there = PlaceBeside({2900, 40, 300, 400}, 700, 1200, 300, 200, second);
  EXPECT_TRUE(second.Contains(there));
  EXPECT_EQ(there.Height, 1050);
  EXPECT_EQ(there.Left + there.Width, 2900 - SideWindowGap);
}
} // namespace
