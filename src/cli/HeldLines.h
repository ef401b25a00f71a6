// CHeldLines: converts vorlane-cli's input lines in order, handing each
// finished record to a sink. A line's height (and its OSTN15 grid metres) is
// looked up only after the next line has been read and described and the
// posts and grid nodes it needs have been asked for, so that random points
// over tables larger than the processor's caches wait for memory less. Records reach the sink in input order, each
// exactly as CConversion::Convert makes it. Nothing here fails; a record says
// what went wrong with its line.
#pragma once

#include "convert/Conversion.h"

#include <functional>
#include <string_view>

class CHeldLines
{
public:
  using CSink = std::function<void(const CRecord&)>;

  // conversion and sink must outlive this object.
  CHeldLines(CConversion& conversion, CSink sink);
  CHeldLines(const CHeldLines&) = delete;
  CHeldLines& operator=(const CHeldLines&) = delete;

  // One input line, trimmed. The sink may see the line before it, not this one.
  void Convert(std::string_view text);
  // A record made without conversion (a line too long to read), in its place.
  void Pass(const CRecord& record);
  // Completes the line held back, if any: before waiting for input, and at
  // the end.
  void Finish();

private:
  CConversion& Conversion;
  CSink Sink;
  CRecord Lines[2];
  int Held = -1; // the line whose lookups are still to be done
  int Free = 0;  // where the next line is converted
};
