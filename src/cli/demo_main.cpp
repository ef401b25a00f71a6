// Prints each location given (or a default) in every notation.
#include "locator/Locator.h"

#include <cstdio>
#include <string>

// Reads argv[1] as a location (IO91WM when absent) in the format numbered by argv[2], Maidenhead
// by default, and prints it in five notations. Exits 1 after printing Invalid when it does not
// read. std::stoi throws on a non-numeric argv[2].
int main(int argc, char** argv)
{
  std::string text = argc > 1 ? argv[1] : "IO91WM";
  int format = argc > 2 ? std::stoi(argv[2]) : LocatorFormatMaidenhead;
  CLocator location(text, format);
  if (!location.IsValid())
  {
    std::printf("Invalid\n");
    return 1;
  }
  std::printf("Decimal:    %s\n", location.GetText(LocatorFormatDecimal).c_str());
  std::printf("DMS:        %s\n", location.GetText(LocatorFormatDms).c_str());
  std::printf("Maidenhead: %s\n", location.GetTextAs(LocatorFormatMaidenhead, 8).c_str());
  std::printf("Grid:       %s\n", location.GetTextAs(LocatorFormatGridReference, 6).c_str());
  std::printf("Easting:    %d\nNorthing:   %d\n", location.GetEasting(), location.GetNorthing());
  return 0;
}
