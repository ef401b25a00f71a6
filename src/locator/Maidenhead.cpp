// Maidenhead locator notation of the location record: 2 to 12 characters,
// read as a point near the middle of the cell, written by truncation.
#include "locator/Locator.h"
#include "locator/LocatorConstants.h"
#include "locator/TextScan.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace
{
constexpr int MaidenheadMaxLength = 12;
constexpr int MaidenheadDefaultLength = 8;
constexpr char MaidenheadTemplate[] = "AA00AA00AA00";
// Padding appended pair by pair to a short locator: a centre-ish digit and letter.
constexpr char MaidenheadPadding[] = "55LL55LL55";

// Cells per step at each of the six written levels: 18 fields, 10 squares,
// 24 subsquares, and so on.
constexpr int MaidenheadCells[] = {18, 10, 24, 10, 24, 10};

bool IsMaidenheadLength(int length)
{
  return length >= 2 && length <= MaidenheadMaxLength && length % 2 == 0;
}

// Highest character allowed at a 0-based position of the 12-character form.
char MaxCharAt(int position)
{
  const int level = position / 2;
  return static_cast<char>(MaidenheadTemplate[position] + MaidenheadCells[level] - 1);
}

// Largest quotient converted to an index; far beyond any position on Earth.
constexpr double MaxQuotient = 1.0e9;
// Relative distance from a whole number beyond which the double quotient
// truncates as the extended one does: several ulps of a double (2^-52).
constexpr double QuotientMargin = 1.0e-14;

// The rule each written level follows: the index is value / step with the
// quotient taken in extended precision and truncated toward zero, and what
// is left for the next level is value - index * step in extended precision,
// stored as a double. False (no index) for a quotient that is not finite or
// too large for an int (tested in double precision).
bool PlainQuotient(double value, double step, int& index)
{
  const double quotient = value / step;
  if (!(std::fabs(quotient) < MaxQuotient))
    return false;
  // The double quotient and the extended one lie within one double ulp of
  // each other, so away from a whole number they truncate alike; only near
  // one is the extended quotient needed. This spares the x87 conversion
  // (a control-word switch per index, slow on some processors) nearly always.
  // The distance to the nearest whole number, as |quotient - nearbyint|
  // gives it but without the library call: both differences are exact.
  const int truncated = static_cast<int>(quotient);
  const double fraction = std::fabs(quotient - static_cast<double>(truncated));
  if (std::min(fraction, 1.0 - fraction) > std::fabs(quotient) * QuotientMargin)
  {
    index = truncated;
    return true;
  }
  index = static_cast<int>(static_cast<long double>(value) / step);
  return true;
}

double PlainRemainder(double value, int index, double step)
{
  return static_cast<double>(static_cast<long double>(value) -
                             static_cast<long double>(index) * step);
}

// Quotients below this are taken from the step's reciprocal first.
constexpr double SureQuotient = 1.0e8;

// The index PlainQuotient gives, found without a division where that is
// sure: value * (1 / step) lies within about two ulps of the quotient, far
// inside the margin, so where it is clear of a whole number it truncates as
// the quotient does. The reciprocal is off the chain from level to level, the
// division is not. False (nothing decided) anywhere else.
bool QuickQuotient(double value, double inverse, int& index)
{
  const double product = value * inverse;
  if (!(std::fabs(product) < SureQuotient))
    return false;
  const int truncated = static_cast<int>(product);
  const double fraction = std::fabs(product - static_cast<double>(truncated));
  if (!(std::min(fraction, 1.0 - fraction) > std::fabs(product) * QuotientMargin))
    return false;
  index = truncated;
  return true;
}

// The fast road beside the rule; the writer takes it. It must give exactly
// what PlainRemainder gives for every finite input; MaidenheadTest's
// WriterMatchesExtendedPrecisionOnCellEdges proves it on and beside every
// kind of cell edge, where a rounding slip would show. (QuickQuotient, the
// quotient's fast road, is held to the same test.)

// Largest index whose product with a step is exact in extended precision
// (11 + 53 bits fill its 64-bit mantissa).
constexpr int ExactProductIndex = 2048;

// Equals PlainRemainder for an index that is value / step truncated (or one
// less, at the grid's edges): index * step is exact in extended precision, so
// the plain expression is the exact difference rounded once. Without a fused
// multiply-add in the baseline instruction set that is built from exact parts:
// the step split into a high part with its low 12 mantissa bits clear and the
// rest (12 bits), each product with an index of at most 12 bits exact. The
// difference from the high part is exact too: both terms lie on the grid of
// the finer of their ulps, and it is no larger than about the value or the
// step, so 53 bits of that grid hold it. Only the last subtraction rounds.
double FastRemainder(double value, int index, double step)
{
  if (index < -ExactProductIndex || index > ExactProductIndex)
    return PlainRemainder(value, index, step);
  constexpr std::uint64_t LowBits = 0xfff;
  const double high = std::bit_cast<double>(std::bit_cast<std::uint64_t>(step) & ~LowBits);
  const double low = step - high;
  const double count = index;
  return (value - count * high) - count * low;
}
} // namespace

int CLocator::ParseMaidenhead()
{
  UpperCaseInPlace(Text);
  const int length = static_cast<int>(Text.size());
  if (!IsMaidenheadLength(length))
    return 0;
  Text += &MaidenheadPadding[length - 2];

  int values[MaidenheadMaxLength];
  for (int i = 0; i < MaidenheadMaxLength; ++i)
  {
    const char c = Text[static_cast<size_t>(i)];
    if (c < MaidenheadTemplate[i] || c > MaxCharAt(i))
      return 0;
    values[i] = c - MaidenheadTemplate[i];
  }

  // Each partial sum is kept as a double, level by level.
  auto add = [](double sum, int count, double step) {
    return static_cast<double>(static_cast<long double>(sum) +
                               static_cast<long double>(count) * step);
  };
  double lon = add(-MaxLongitudeDeg, values[0], MaidenheadSteps[0].LonStep);
  double lat = add(-MaxLatitudeDeg, values[1], MaidenheadSteps[0].LatStep);
  for (int level = 1; level < MaidenheadLevels - 1; ++level)
  {
    lon = add(lon, values[2 * level], MaidenheadSteps[level].LonStep);
    lat = add(lat, values[2 * level + 1], MaidenheadSteps[level].LatStep);
  }
  const CMaidenheadStep& centring = MaidenheadSteps[MaidenheadLevels - 1];
  Longitude = static_cast<double>(lon + 0.5L * centring.LonStep);
  Latitude = static_cast<double>(lat + 0.5L * centring.LatStep);
  return 1;
}

std::string CLocator::GetMaidenheadText()
{
  return GetMaidenheadTextOfLength(MaidenheadDefaultLength);
}

std::string CLocator::GetMaidenheadTextOfLength(int length)
{
  WriteMaidenheadText(length);
  return Text;
}

void CLocator::WriteMaidenheadText(int length)
{
  if (length == 0)
    length = MaidenheadDefaultLength;
  if (!IsMaidenheadLength(length))
  {
    Text = InvalidLengthText;
    return;
  }
  double x = Longitude + MaxLongitudeDeg;
  double y = Latitude + MaxLatitudeDeg;
  char cells[MaidenheadMaxLength + 1];
  std::copy(std::begin(MaidenheadTemplate), std::end(MaidenheadTemplate), cells);
  // Later levels never change earlier characters, so only the levels that
  // are written are worked out.
  const int levels = length / 2;
  // Only a valid position has edges to mend; any other is written as its
  // indices fall, so its text does not pass for a cell near the edge. Asked
  // only when an index reaches the cell count, which is rare.
  auto onTheGrid = [this] {
    return Latitude >= -MaxLatitudeDeg && Latitude <= MaxLatitudeDeg &&
           Longitude >= -MaxLongitudeDeg && Longitude <= MaxLongitudeDeg;
  };
  for (int level = 0; level < levels; ++level)
  {
    const CMaidenheadStep& step = MaidenheadSteps[level];
    int i = 0;
    int j = 0;
    // Converting a non-finite or huge quotient to int is undefined; such a
    // position has no locator.
    if ((!QuickQuotient(x, 1.0 / step.LonStep, i) && !PlainQuotient(x, step.LonStep, i)) ||
        (!QuickQuotient(y, 1.0 / step.LatStep, j) && !PlainQuotient(y, step.LatStep, j)))
    {
      Text = InvalidText;
      return;
    }
    // The north and east edges (latitude 90, longitude 180) belong to the
    // last cell, so that every valid position has a locator that reads back.
    if (i == MaidenheadCells[level] && onTheGrid())
      i = MaidenheadCells[level] - 1;
    if (j == MaidenheadCells[level] && onTheGrid())
      j = MaidenheadCells[level] - 1;
    cells[2 * level] = static_cast<char>(cells[2 * level] + static_cast<unsigned char>(i));
    cells[2 * level + 1] = static_cast<char>(cells[2 * level + 1] + static_cast<unsigned char>(j));
    x = FastRemainder(x, i, step.LonStep);
    y = FastRemainder(y, j, step.LatStep);
  }
  Text.assign(cells, static_cast<size_t>(length));
}
