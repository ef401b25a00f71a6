// Where a window opened beside the main one goes: on the side of the main
// window with room for it (the right first), else narrowed into a side with
// room for its least size (the right first), else on the side with more room;
// always within the available screen area. Every
// rectangle is a window's outer frame (title bar and borders included), in
// screen pixels. Never fails: a window larger than the screen is fitted to it.
#pragma once

struct CPlaceRect
{
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;

  int Right() const { return Left + Width; } // one past the last column
  int Bottom() const { return Top + Height; }
  bool Overlaps(const CPlaceRect& other) const
  {
    return Left < other.Right() && other.Left < Right() && Top < other.Bottom() && other.Top < Bottom();
  }
  bool Contains(const CPlaceRect& other) const
  {
    return other.Left >= Left && other.Top >= Top && other.Right() <= Right() && other.Bottom() <= Bottom();
  }
  bool operator==(const CPlaceRect&) const = default;
};

// Pixels left between the main window and the one beside it.
inline constexpr int SideWindowGap = 8;

// The frame for a window of frame size want (at least least) beside main,
// top edges level where the screen allows.
CPlaceRect PlaceBeside(const CPlaceRect& main, int wantWidth, int wantHeight, int leastWidth,
                       int leastHeight, const CPlaceRect& screen);
