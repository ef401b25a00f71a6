// vorlane-cli's GPS options: --gpsd [HOST[:PORT]] takes the location to
// describe from gpsd's first fix (mode 2 or 3), waiting up to --gps-timeout
// seconds (10 by default), and converts it as if it were typed: decimal
// degrees to nine places, every field as usual. Failures are values: a usage
// text from the check; no fix gives exit status 1 with the reason.
#pragma once

#include <iosfwd>
#include <string>

namespace CLI
{
class App;
}
struct CCommandLine;

struct CGpsOptions
{
  bool Wanted = false;           // --gpsd given
  std::string Address;           // --gpsd's value; empty: localhost:2947
  double TimeoutSeconds = 10.0;  // --gps-timeout
};

inline constexpr double GpsTimeoutMinSeconds = 0.1;
inline constexpr double GpsTimeoutMaxSeconds = 3600.0;

void AddGpsOptions(CLI::App& app, CGpsOptions& options);

// After the other options are read: empty when they go together, else why not.
std::string CheckGpsOptions(const CCommandLine& commandLine);

// The fix as the text to convert ("51.500000000 -0.120000000"), or false with
// the reason on err (exit status 1, or 2 for an address that does not read).
bool ReadGpsLocation(const CGpsOptions& options, std::string& location, std::ostream& err, int& exitStatus);
