// The first fix gpsd gives, for a program that asks once (vorlane-cli):
// connects to gpsd, asks for its JSON watch and reads until a fix of mode 2
// or 3 comes, all within one time limit whatever gpsd does. Degrees, north
// and east positive. Failures are values: no fix, and why, in a sentence.
#pragma once

#include "gps/GpsdStream.h"

#include <chrono>
#include <string>

struct CGpsFixResult
{
  bool Found = false;
  CGpsReport Fix;
  std::string Error; // why no fix came, when none did
};

CGpsFixResult WaitForGpsFix(const std::string& host, int port, std::chrono::milliseconds limit);
