// The contest scorer on arbitrary bytes: a refusal writes nothing, every QSO
// record is counted once, and scoring what it wrote changes nothing more.
#include "FuzzFiles.h"
#include "logbook/EdiScore.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  std::string out = "before";
  CEdiScore score;
  std::string why;
  if (!ScoreEdiLog(in, out, score, why))
  {
    FUZZ_CHECK(out == "before");
    FUZZ_CHECK(!why.empty());
    return 0;
  }
  FUZZ_CHECK(out.starts_with("before"));
  out.erase(0, 6);
  FUZZ_CHECK(score.Records == score.Valid + score.Duplicates + score.Invalid);
  FUZZ_CHECK(score.Points >= score.Valid);
  FUZZ_CHECK(score.Notes.size() + static_cast<std::size_t>(score.NotesLeftOff) ==
             static_cast<std::size_t>(score.Invalid));
  std::string again;
  CEdiScore second;
  FUZZ_CHECK(ScoreEdiLog(out, again, second, why));
  FUZZ_CHECK(again == out);
  FUZZ_CHECK(second.Points == score.Points && second.Records == score.Records);
  return 0;
}
