#include "cli/HeldLines.h"

#include <utility>

CHeldLines::CHeldLines(CConversion& conversion, CSink sink)
  : Conversion(conversion), Sink(std::move(sink))
{
}

void CHeldLines::Convert(std::string_view text)
{
  CRecord& current = Lines[Free];
  const bool height = Conversion.ConvertAllButHeight(text, current);
  if (height)
    Conversion.PrefetchHeight(current);
  Finish();
  if (height)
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
  Conversion.FinishHeight(Lines[Held]);
  Sink(Lines[Held]);
  Held = -1;
}
