/*
 * Keeps up to BlockLines records in a fixed array and starts each line's lookups as the line
 * arrives. Finish then reads the lookups for the whole block in one batch, completes the records
 * and hands them to the sink in input order.
 */
#include "cli/HeldLines.h"

#include <utility>

CHeldLines::CHeldLines(CConversion& conversion, CSink sink)
  : Conversion(conversion), Sink(std::move(sink))
{
}

CHeldLines::CHeld& CHeldLines::Next()
{
  // A full block is completed and emptied first, so Count is always below the array size when
  // indexing.
  if (Count == Lines.size())
    Finish();
  return Lines[Count++];
}

void CHeldLines::Convert(std::string_view text)
{
  CHeld& line = Next();
  line.LookUps = Conversion.ConvertAllButLookUps(text, line.Record);
  if (line.LookUps)
    Conversion.PrefetchLookUps(line.Record);
}

void CHeldLines::Pass(const CRecord& record)
{
  CHeld& line = Next();
  line.Record = record;
  line.LookUps = false;
}

void CHeldLines::Finish()
{
  if (Count == 0)
    return;
  Conversion.ReadLookUps();
  for (std::size_t i = 0; i < Count; ++i)
  {
    CHeld& line = Lines[i];
    if (line.LookUps)
      Conversion.FinishLookUps(line.Record);
    Sink(line.Record);
  }
  Count = 0;
}
