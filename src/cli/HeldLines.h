// CHeldLines: converts vorlane-cli's input lines in order, handing each
// finished record to a sink. Lines are held back in a block: each is read and
// described, and the posts and grid nodes its lookups need are asked for,
// before any line of the block has its height (and its OSTN15 grid metres)
// looked up; the tile rows the block needs from files are read in one batch
// between. Random points over tables larger than the processor's caches wait
// for memory less, and over many tiles for the system less. Records reach
// the sink in input order, each exactly as CConversion::Convert makes it.
// Nothing here fails; a record says what went wrong with its line.
#pragma once

#include "convert/Conversion.h"

#include <array>
#include <cstddef>
#include <functional>
#include <string_view>

class CHeldLines
{
public:
  using CSink = std::function<void(const CRecord&)>;

  // Lines held back at most: as many as one batch of tile reads serves.
  static constexpr std::size_t BlockLines = 64;

  // conversion and sink must outlive this object.
  CHeldLines(CConversion& conversion, CSink sink);
  CHeldLines(const CHeldLines&) = delete;
  CHeldLines& operator=(const CHeldLines&) = delete;

  // One input line, trimmed. The sink may see earlier lines, not this one.
  void Convert(std::string_view text);
  // A record made without conversion (a line too long to read), in its place.
  void Pass(const CRecord& record);
  // Completes every line held back: before waiting for input, and at the end.
  void Finish();

private:
  struct CHeld
  {
    CRecord Record;
    bool LookUps = false; // its lookups are still to be done
  };
  CHeld& Next();

  CConversion& Conversion;
  CSink Sink;
  std::array<CHeld, BlockLines> Lines;
  std::size_t Count = 0; // lines held, from Lines[0]
};
