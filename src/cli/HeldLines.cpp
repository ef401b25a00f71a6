#include "cli/HeldLines.h"

#include <utility>

CHeldLines::CHeldLines(CConversion& conversion, CSink sink)
  : Conversion(conversion), Sink(std::move(sink))
{
}

void CHeldLines::Convert(std::string_view text)
{
  CRecord& current = Lines[Free];
  const bool later = Conversion.ConvertAllButLookUps(text, current);
  if (later)
    Conversion.PrefetchLookUps(current);
  Finish();
  if (later)
  {
    Held = Free;
    Free = 1 - Free;
    return;
  }
  Sink(current);
}

void CHeldLines::Pass(const CRecord& record)
{
  Finish();
  Sink(record);
}

void CHeldLines::Finish()
{
  if (Held < 0)
    return;
  Conversion.FinishLookUps(Lines[Held]);
  Sink(Lines[Held]);
  Held = -1;
}
