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

// Powers of five up to the largest decimal count, for exact scaling.
constexpr std::uint64_t PowersOfFive[FixedTextMaxDecimals + 1] = {
    1ull, 5ull, 25ull, 125ull, 625ull, 3125ull, 15625ull, 78125ull, 390625ull, 1953125ull,
    9765625ull, 48828125ull, 244140625ull, 1220703125ull, 6103515625ull, 30517578125ull,
    152587890625ull, 762939453125ull, 3814697265625ull};
// Below this the integer part is exact in a double and fits the fast path.
constexpr double FastPathLimit = 9.0e15;
constexpr int DecimalBase = 10;

int DecimalDigits(std::uint64_t value)
{
  int digits = 1;
  while (value >= static_cast<std::uint64_t>(DecimalBase))
  {
    value /= DecimalBase;
    ++digits;
  }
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
  if (places < 0)
    return false;

  // magnitude = mantissa * 2^binaryExponent, read straight from the bits.
  constexpr int StoredMantissaBits = DoubleMantissaBits - 1;
  constexpr std::uint64_t StoredMantissaMask = (std::uint64_t{1} << StoredMantissaBits) - 1;
  constexpr int ExponentBias = 1023;
  constexpr int ExponentMask = 0x7ff;
  const auto bits = std::bit_cast<std::uint64_t>(magnitude);
  const int biasedExponent = static_cast<int>((bits >> StoredMantissaBits) & ExponentMask);
  if (biasedExponent == 0)
    return false; // zero and subnormals take the general path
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
    const u128 one = 1;
    rounded = scaled >> shift;
    const u128 remainder = scaled & ((one << shift) - 1);
    if (remainder >= (one << (shift - 1))) // a tie goes away from zero
      ++rounded;
  }
  if (rounded > std::numeric_limits<std::uint64_t>::max())
    return false;
  units = static_cast<std::uint64_t>(rounded);
  return true;
}

// Writes units * 10^-places with exactly `places` decimals.
int WriteUnits(std::uint64_t units, int places, char* out)
{
  char digits[24];
  const auto res = std::to_chars(digits, digits + sizeof digits, units);
  const int count = static_cast<int>(res.ptr - digits);
  char* p = out;
  if (count <= places)
  {
    *p++ = '0';
    if (places > 0)
    {
      *p++ = '.';
      p = std::fill_n(p, places - count, '0');
      p = std::copy(digits, digits + count, p);
    }
  }
  else
  {
    p = std::copy(digits, digits + count - places, p);
    if (places > 0)
    {
      *p++ = '.';
      p = std::copy(digits + count - places, digits + count, p);
    }
  }
  return static_cast<int>(p - out);
}

struct CRounded
{
  char Digits[64];
  int Length;      // characters in Digits, fixed notation, no sign
  bool Exponent;   // the value needed exponent form
};

// The magnitude rounded by the FixedText rule and written in fixed notation
// with `places` decimals (or exponent form when it does not fit).
CRounded RoundMagnitude(double magnitude, int precision, int decimals)
{
  CRounded out{};
  std::uint64_t units = 0;
  int fastPlaces = 0;
  if (FastRound(magnitude, precision, decimals, units, fastPlaces))
  {
    out.Length = WriteUnits(units, fastPlaces, out.Digits);
    return out;
  }
  int places = decimals;
  if (magnitude != 0.0)
  {
    const int lead = LeadingExponent(magnitude);
    if (lead >= precision)
    {
      const int mantissaPlaces = std::max(precision, 1) - 1;
      auto res = std::to_chars(out.Digits, out.Digits + sizeof out.Digits, magnitude,
                               std::chars_format::scientific, mantissaPlaces);
      out.Length = static_cast<int>(res.ptr - out.Digits);
      out.Exponent = true;
      return out;
    }
    places = std::min(decimals, precision - 1 - lead);
  }
  // Significant digits can run out before the decimal point is reached
  // (e.g. 1234 with precision 2); round there with a negative place count.
  double value = magnitude;
  if (places < 0)
  {
    const double scale = std::pow(10.0, -places);
    value = std::floor(magnitude / scale + 0.5) * scale;
    places = 0;
  }
  else if (IsExactTie(magnitude, places))
  {
    // to_chars breaks ties to even; this rule breaks them away from zero.
    value = std::nextafter(magnitude, std::numeric_limits<double>::infinity());
  }
  auto res = std::to_chars(out.Digits, out.Digits + sizeof out.Digits, value,
                           std::chars_format::fixed, places);
  out.Length = static_cast<int>(res.ptr - out.Digits);
  return out;
}

} // namespace

std::string FixedText(double value, int precision, int decimals)
{
  decimals = ClampDecimals(decimals);
  if (std::isnan(value))
    return "NAN";
  if (std::isinf(value))
    return value > 0 ? "INF" : "-INF";

  const CRounded rounded = RoundMagnitude(std::fabs(value), precision, decimals);
  std::string text;
  text.reserve(static_cast<size_t>(rounded.Length + decimals + 2));
  const std::string_view digits(rounded.Digits, static_cast<size_t>(rounded.Length));
  const bool isZero = digits.find_first_not_of("0.") == std::string_view::npos;
  if (std::signbit(value) && !isZero)
    text += '-';
  text += digits;
  if (rounded.Exponent)
    return text;

  // Pad the decimals that significant digits left out.
  const size_t point = digits.find('.');
  const int written = point == std::string_view::npos
                          ? 0
                          : static_cast<int>(digits.size() - point - 1);
  if (decimals > 0 && point == std::string_view::npos)
    text += '.';
  text.append(static_cast<size_t>(decimals - written), '0');
  return text;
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
  if (FastRound(std::fabs(value), precision, ClampDecimals(decimals), units, places) &&
      units < ExactIntegerLimit)
  {
    const double magnitude = static_cast<double>(units) / PowersOfTen[places];
    return std::signbit(value) ? -magnitude : magnitude;
  }
  const CRounded rounded = RoundMagnitude(std::fabs(value), precision, ClampDecimals(decimals));
  double magnitude = 0.0;
  std::from_chars(rounded.Digits, rounded.Digits + rounded.Length, magnitude);
  return std::signbit(value) ? -magnitude : magnitude;
}
