#include "locator/FixedText.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

namespace
{
constexpr int DoubleMantissaBits = std::numeric_limits<double>::digits; // 53

// Clamped so a careless caller cannot ask for a giant buffer.
int ClampDecimals(int decimals)
{
  return std::clamp(decimals, 0, FixedTextMaxDecimals);
}

int ClampPrecision(int precision)
{
  return std::clamp(precision, 1, FixedTextMaxPrecision);
}

// Enough digits that no double below a power of ten is shown rounded up to it.
constexpr int ExponentProbeDigits = 17;

// Decimal exponent of the leading digit of a positive finite value.
int LeadingExponent(double magnitude)
{
  char buf[40];
  auto res = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific,
                           ExponentProbeDigits);
  const char* e = std::find(buf, res.ptr, 'e');
  int exponent = 0;
  std::from_chars(e + 1 + (e[1] == '+'), res.ptr, exponent);
  return exponent;
}

// True when the magnitude lies exactly half way between two multiples of
// 10^-places, i.e. magnitude * 2 * 10^places is an odd integer. With
// magnitude = m * 2^e (m odd) that holds exactly when e == -(places + 1).
bool IsExactTie(double magnitude, int places)
{
  int exp2 = 0;
  const double fraction = std::frexp(magnitude, &exp2);
  auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, DoubleMantissaBits));
  const int binaryExponent = exp2 - DoubleMantissaBits + std::countr_zero(mantissa);
  return binaryExponent == -(places + 1);
}

struct CRounded
{
  char Digits[64];
  int Length;      // characters in Digits, fixed notation, no sign
  bool Exponent;   // the value needed exponent form
};

// The rule, as a reader should first meet it: the magnitude rounded half away
// from zero on its exact binary value, to at most `precision` significant
// digits and at most `decimals` places, written in fixed notation (or in
// exponent form when the integer part needs more than `precision` digits).
// to_chars rounds the exact value correctly but breaks exact ties to even, so
// a tie is first moved one ulp away from zero. FixedTextTo and FixedRound
// take this road for whatever the fast road below declines.
CRounded RoundMagnitude(double magnitude, int precision, int decimals)
{
  CRounded out{};
  int places = decimals;
  if (magnitude != 0.0)
  {
    const int lead = LeadingExponent(magnitude);
    if (lead >= precision)
    {
      const int mantissaPlaces = precision - 1; // precision is at least 1
      auto res = std::to_chars(out.Digits, out.Digits + sizeof out.Digits, magnitude,
                               std::chars_format::scientific, mantissaPlaces);
      out.Length = static_cast<int>(res.ptr - out.Digits);
      out.Exponent = true;
      return out;
    }
    places = std::min(decimals, precision - 1 - lead);
  }
  // Here lead < precision, so places >= 0: significant digits never run out
  // before the decimal point.
  double value = magnitude;
  if (IsExactTie(magnitude, places))
  {
    // to_chars breaks ties to even; this rule breaks them away from zero.
    value = std::nextafter(magnitude, std::numeric_limits<double>::infinity());
  }
  auto res = std::to_chars(out.Digits, out.Digits + sizeof out.Digits, value,
                           std::chars_format::fixed, places);
  out.Length = static_cast<int>(res.ptr - out.Digits);
  return out;
}

// The fast road beside the rule, for the common case (a magnitude below 9e15
// whose digits fit the precision): the same rounding worked out in integers.
// For every value it accepts it must give exactly the digits RoundMagnitude
// gives. FixedTextTest's AgreesWithExactDecimalRounding proves both roads
// against an independent exact-decimal rounding (its cases reach each road,
// with many exact ties), and RoundIsTheValueOfTheWrittenText proves that
// FixedRound gives the value of the written text.

// Powers of five up to the largest decimal count, for exact scaling.
constexpr std::uint64_t PowersOfFive[FixedTextMaxDecimals + 1] = {
    1ull, 5ull, 25ull, 125ull, 625ull, 3125ull, 15625ull, 78125ull, 390625ull, 1953125ull,
    9765625ull, 48828125ull, 244140625ull, 1220703125ull, 6103515625ull, 30517578125ull,
    152587890625ull, 762939453125ull, 3814697265625ull};
// Below this the integer part is exact in a double and fits the fast path.
constexpr double FastPathLimit = 9.0e15;
constexpr int DecimalBase = 10;
// Digits of the largest 64-bit value; beyond it the bound would overflow.
constexpr int MaxUint64Digits = 19;

int DecimalDigits(std::uint64_t value)
{
  int digits = 1;
  for (std::uint64_t bound = DecimalBase; digits < MaxUint64Digits && value >= bound;
       bound *= DecimalBase)
    ++digits;
  return digits;
}

// The rounded magnitude as an integer count of 10^-places, worked out exactly
// in 128-bit integers: magnitude = m * 2^e, so magnitude * 10^places is
// m * 5^places * 2^(e + places). False when the value needs the general path.
bool FastRound(double magnitude, int precision, int decimals, std::uint64_t& units, int& places)
{
  if (!(magnitude < FastPathLimit))
    return false;
  if (magnitude >= 1.0)
  {
    const int lead = DecimalDigits(static_cast<std::uint64_t>(magnitude)) - 1;
    if (lead >= precision)
      return false;
    places = std::min(decimals, precision - 1 - lead);
  }
  else
  {
    // Below 1 the leading digit is at most the first decimal, so the
    // precision only binds when it allows fewer digits than the decimals.
    if (decimals > precision)
      return false;
    places = decimals;
  }
  // magnitude = mantissa * 2^binaryExponent, read straight from the bits.
  constexpr int StoredMantissaBits = DoubleMantissaBits - 1;
  constexpr std::uint64_t StoredMantissaMask = (std::uint64_t{1} << StoredMantissaBits) - 1;
  constexpr int ExponentBias = 1023;
  constexpr int ExponentMask = 0x7ff;
  const auto bits = std::bit_cast<std::uint64_t>(magnitude);
  const int biasedExponent = static_cast<int>((bits >> StoredMantissaBits) & ExponentMask);
  if (biasedExponent == 0)
    return false; // zero and subnormals take the general path
  if (QuickRoundUnits(magnitude * FixedTextPowersOfTen[places], units))
    return true;
  const std::uint64_t mantissa = (bits & StoredMantissaMask) | (std::uint64_t{1} << StoredMantissaBits);
  const int binaryExponent = biasedExponent - ExponentBias - StoredMantissaBits;
  const int shift = -(binaryExponent + places);
  using u128 = unsigned __int128;
  const u128 scaled = static_cast<u128>(mantissa) * PowersOfFive[places];
  constexpr int MaxShift = 127;
  u128 rounded = 0;
  if (shift <= 0)
  {
    if (-shift > MaxShift - 2 * DoubleMantissaBits)
      return false;
    rounded = scaled << -shift;
  }
  else
  {
    if (shift > MaxShift)
      return false;
    // Half a unit added before the cut rounds up exactly when what is cut
    // is at least half: a tie goes away from zero. The sum stays below
    // 2^127 (scaled is below 2^53 * 5^18 < 2^96).
    const u128 half = u128{1} << (shift - 1);
    rounded = (scaled + half) >> shift;
  }
  if (rounded > std::numeric_limits<std::uint64_t>::max())
    return false;
  units = static_cast<std::uint64_t>(rounded);
  return true;
}

// Writes units * 10^-places with exactly `places` decimals.
int WriteUnits(std::uint64_t units, int places, char* out)
{
  // Digits from the right, the point placed on the way; at least one digit
  // before the point.
  char buffer[48];
  char* end = buffer + sizeof buffer;
  char* p = end;
  int written = 0;
  do
  {
    if (written == places && places > 0)
      *--p = '.';
    *--p = static_cast<char>('0' + units % DecimalBase);
    units /= DecimalBase;
    ++written;
  } while (units != 0 || written <= places);
  const int length = static_cast<int>(end - p);
  for (int i = 0; i < length; ++i)
    out[i] = p[i];
  return length;
}

} // namespace

int FixedTextTo(double value, int precision, int decimals, char* out)
{
  decimals = ClampDecimals(decimals);
  precision = ClampPrecision(precision);
  auto copy = [out](std::string_view word) {
    std::copy(word.begin(), word.end(), out);
    return static_cast<int>(word.size());
  };
  if (std::isnan(value))
    return copy("NAN");
  if (std::isinf(value))
    return copy(value > 0 ? "INF" : "-INF");

  const double magnitude = std::fabs(value);
  // Whole numbers without decimals (the degrees and minutes of every
  // degrees-minutes-seconds text) need no rounding at all.
  constexpr double ExactWholeLimit = 1e15;
  if (decimals == 0 && magnitude < ExactWholeLimit && magnitude == std::trunc(magnitude))
  {
    const auto whole = static_cast<std::uint64_t>(magnitude);
    if (DecimalDigits(whole) <= precision)
    {
      char* p = out;
      if (std::signbit(value) && whole != 0)
        *p++ = '-';
      return static_cast<int>(std::to_chars(p, p + FixedTextMaxLength - 1, whole).ptr - out);
    }
  }

  std::uint64_t units = 0;
  int places = 0;
  if (FastRound(magnitude, precision, decimals, units, places))
  {
    // The common case, written in one pass: sign, digits, padding.
    char* p = out;
    if (std::signbit(value) && units != 0)
      *p++ = '-';
    p += WriteUnits(units, places, p);
    if (decimals > places)
    {
      if (places == 0)
        *p++ = '.';
      p = std::fill_n(p, decimals - places, '0');
    }
    return static_cast<int>(p - out);
  }

  const CRounded rounded = RoundMagnitude(magnitude, precision, decimals);
  const std::string_view digits(rounded.Digits, static_cast<size_t>(rounded.Length));
  const bool isZero = digits.find_first_not_of("0.") == std::string_view::npos;
  char* p = out;
  if (std::signbit(value) && !isZero)
    *p++ = '-';
  p = std::copy(digits.begin(), digits.end(), p);
  if (!rounded.Exponent)
  {
    // Pad the decimals that significant digits left out.
    const size_t point = digits.find('.');
    const int written =
        point == std::string_view::npos ? 0 : static_cast<int>(digits.size() - point - 1);
    if (decimals > 0 && point == std::string_view::npos)
      *p++ = '.';
    p = std::fill_n(p, decimals - written, '0');
  }
  return static_cast<int>(p - out);
}

bool FixedRoundUnitsOfAny(double magnitude, int precision, int decimals, std::uint64_t& units,
                          int& places)
{
  std::uint64_t rounded = 0;
  int kept = 0;
  if (!(magnitude >= 0.0) ||
      !FastRound(magnitude, ClampPrecision(precision), ClampDecimals(decimals), rounded, kept))
    return false;
  units = rounded;
  places = kept;
  return true;
}

std::string FixedText(double value, int precision, int decimals)
{
  char text[FixedTextMaxLength];
  return std::string(text, static_cast<size_t>(FixedTextTo(value, precision, decimals, text)));
}

double FixedRound(double value, int precision, int decimals)
{
  if (!std::isfinite(value))
    return value;
  std::uint64_t units = 0;
  int places = 0;
  // units and 10^places are exact doubles here, so one division rounds the
  // decimal value correctly, as reading its text back would.
  constexpr std::uint64_t ExactIntegerLimit = std::uint64_t{1} << DoubleMantissaBits;
  constexpr double PowersOfTen[FixedTextMaxDecimals + 1] = {
      1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10,
      1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};
  if (FastRound(std::fabs(value), ClampPrecision(precision), ClampDecimals(decimals), units, places) &&
      units < ExactIntegerLimit)
  {
    const double magnitude = static_cast<double>(units) / PowersOfTen[places];
    return std::signbit(value) ? -magnitude : magnitude;
  }
  const CRounded rounded =
      RoundMagnitude(std::fabs(value), ClampPrecision(precision), ClampDecimals(decimals));
  double magnitude = 0.0;
  std::from_chars(rounded.Digits, rounded.Digits + rounded.Length, magnitude);
  return std::signbit(value) ? -magnitude : magnitude;
}
