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
  const CRounded rounded = RoundMagnitude(std::fabs(value), precision, ClampDecimals(decimals));
  double magnitude = 0.0;
  std::from_chars(rounded.Digits, rounded.Digits + rounded.Length, magnitude);
  return std::signbit(value) ? -magnitude : magnitude;
}
