// The two shift bands of a horizontal shift grid in PROJ's GeoTIFF form
// (float32 latitude_offset and longitude_offset, arc-seconds, east positive),
// read straight from an open file: decoding the bands costs a few tens of
// milliseconds, where asking PROJ node by node costs some 0.4 s.
// Shifts come out in radians, row by row from the south, west to east.
// Failures are values: an empty Error means every node was read and finite.
#pragma once

#include "locator/LocatorConstants.h"

#include <cstddef>
#include <new>
#include <string>
#include <utility>
#include <vector>

// Memory for a grid's nodes in 2 MB pages where the system lends them:
// points in no order touch the nodes all over, and with small pages nearly
// every point's nodes miss the address translation cache too.
void* AllocateLargePages(std::size_t bytes);
void FreeLargePages(void* memory) noexcept;

template <typename T>
struct CLargePageAllocator
{
  using value_type = T;
  CLargePageAllocator() = default;
  template <typename U>
  CLargePageAllocator(const CLargePageAllocator<U>&) noexcept
  {
  }
  T* allocate(std::size_t count) { return static_cast<T*>(AllocateLargePages(count * sizeof(T))); }
  void deallocate(T* memory, std::size_t) noexcept { FreeLargePages(memory); }
  // Left unset when made without a value: a grid's nodes are all written as
  // its file is read, and zeroing megabytes first costs a millisecond.
  template <typename U>
  void construct(U* at) noexcept
  {
    ::new (static_cast<void*>(at)) U;
  }
  template <typename U, typename... Arguments>
  void construct(U* at, Arguments&&... arguments)
  {
    ::new (static_cast<void*>(at)) U(std::forward<Arguments>(arguments)...);
  }
  template <typename U>
  bool operator==(const CLargePageAllocator<U>&) const noexcept
  {
    return true;
  }
};

// Radians per arc-second: each band's factor (the longitude's negated for a
// band that counts west positive).
inline constexpr double ArcSecondsPerDegree = 3600.0;
inline constexpr double ShiftRadPerArcSecond = DegToRadValue / ArcSecondsPerDegree;

// The layout the caller expects: nodes from the south-west corner, degrees.
struct CShiftGridLayout
{
  int Columns = 0;
  int Rows = 0;
  double WestDeg = 0.0;
  double SouthDeg = 0.0;
  double LonStepDeg = 0.0;
  double LatStepDeg = 0.0;
};

struct CShiftGrid
{
  // The file's own float32 values, longitude's then latitude's for each node,
  // Rows x Columns from the south-west: a node's two shifts share a cache
  // line, and the grid takes half the memory of radians in doubles.
  std::vector<float, CLargePageAllocator<float>> Nodes;
  // Each band's values times its factor are radians, east positive.
  double LonFactor = 0.0;
  double LatFactor = 0.0;
  std::string Error; // empty when read whole

  double ShiftLon(std::size_t node) const { return Nodes[2 * node] * LonFactor; }
  double ShiftLat(std::size_t node) const { return Nodes[2 * node + 1] * LatFactor; }
  // Every node's shift in radians, in the nodes' order.
  std::vector<double> LongitudeShifts() const;
  std::vector<double> LatitudeShifts() const;
};

// Reads the grid from fd (left open, its offset unused) and checks that it
// has the layout given; a truncated, damaged or differently laid out file
// gives the reason. libtiff's own messages are the caller's to silence.
CShiftGrid ReadShiftGrid(int fd, const CShiftGridLayout& layout);
