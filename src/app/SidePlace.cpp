#include "app/SidePlace.h"

#include <algorithm>

namespace
{
// lo when the span does not fit between lo and hi.
int Clamp(int value, int lo, int hi) { return std::max(lo, std::min(value, hi)); }
} // namespace

CPlaceRect PlaceBeside(const CPlaceRect& main, int wantWidth, int wantHeight, int leastWidth,
                       int leastHeight, const CPlaceRect& screen)
{
  CPlaceRect place;
  place.Height = std::min(std::max(wantHeight, leastHeight), screen.Height);
  place.Top = Clamp(main.Top, screen.Top, screen.Bottom() - place.Height);

  const int roomRight = screen.Right() - (main.Right() + SideWindowGap);
  const int roomLeft = (main.Left - SideWindowGap) - screen.Left;
  const int want = std::min(std::max(wantWidth, leastWidth), screen.Width);
  bool right = true;
  if (want <= roomRight)
    place.Width = want;
  else if (want <= roomLeft)
  {
    place.Width = want;
    right = false;
  }
  else
  {
    // Narrowed into a room it fits, the right one first; one too narrow for
    // either lies over the main window as little as the screen allows.
    const int least = std::min(leastWidth, screen.Width);
    right = roomRight >= least || (roomLeft < least && roomRight >= roomLeft);
    place.Width = std::min(want, std::max(least, right ? roomRight : roomLeft));
  }
  place.Left = right ? main.Right() + SideWindowGap : main.Left - SideWindowGap - place.Width;
  place.Left = Clamp(place.Left, screen.Left, screen.Right() - place.Width);
  return place;
}
