// The ADIF filler on arbitrary bytes, fed whole and in pieces: the same
// result either way, every record accounted for, and a logbook with nothing
// filled comes out byte for byte as it went in.
#include "FuzzFiles.h"
#include "logbook/AdifFiller.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace
{
std::string Fill(std::string_view in, std::size_t piece, const CAdifOptions& options,
                 CAdifSummary& summary)
{
  CAdifFiller filler(options);
  std::string out;
  for (std::size_t at = 0; at < in.size(); at += piece)
  {
    filler.Feed(in.substr(at, piece), out);
    (void)filler.TakeNotes();
  }
  filler.Finish(out);
  summary = filler.Summary();
  return out;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  // The last byte picks the options and the size of the pieces; it is part
  // of the log too, as any byte of a file would be.
  const std::uint8_t pick = size > 0 ? data[size - 1] : 0;
  CAdifOptions options;
  options.HasHome = (pick & 1) != 0;
  options.Home = {51.5, -0.125};
  options.Earth = (pick & 2) != 0 ? EEarthModel::Sphere : EEarthModel::Ellipsoid;
  const std::size_t piece = 1 + (pick >> 2);

  CAdifSummary whole;
  CAdifSummary pieces;
  const std::string once = Fill(in, std::max<std::size_t>(size, 1), options, whole);
  const std::string cut = Fill(in, piece, options, pieces);
  FUZZ_CHECK(cut == once);
  FUZZ_CHECK(pieces.Contacts == whole.Contacts && pieces.Filled == whole.Filled &&
             pieces.Left == whole.Left && pieces.Skipped == whole.Skipped);
  FUZZ_CHECK(whole.Contacts == whole.Filled + whole.Left + whole.Skipped);
  if (whole.Filled == 0)
    FUZZ_CHECK(once == in);
  else
    FUZZ_CHECK(whole.HasLongest && whole.LongestKm >= 0.0);
  return 0;
}
