/*
 * Checks ScoreEdiLog, which reads a REG1TEST contest log, scores each QSO record by its distance
 * from the PWWLo locator, and writes the log back with points, duplicate marks and header totals.
 * Each test compares the whole output with hand-worked text and checks the CEdiScore counts and
 * notes. Some tests score the output a second time to show that a second pass changes nothing. The
 * refusal cases check that a log which cannot be scored leaves the output string as it was and
 * that the reason names the cause.
 */
#include "logbook/EdiScore.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Points worked by hand (111.2 km x the law-of-cosines angle from IO91WM's
// centre, 51.520833 N 0.125 W; whole km plus 1): IO91WM itself 0 km -> 1;
// JO62QM (52.520833 N, 13.375 E) 929.08 km -> 930; RD98WK (51.5625 S,
// 179.875 E), a square from the antipode, 20011.37 km -> 20012; JN18CS
// (48.770833 N, 2.208333 E) 348.04 km -> 349. JO01 has no 6-character
// square and F5EEE no locator: 0; the second G4AAA (any case) and F6FFF are
// duplicates: 0, D. The last record cannot be read and stays as it is.
const std::string Log = "[REG1TEST;1]\r\n"
                        "TName=Test contest\r\n"
                        "PCall=G4XYZ\r\n"
                        "PWWLo=io91wm\r\n"
                        "CQSOs=99;3\r\n"
                        "CQSOP=0\r\n"
                        "[Remarks]\r\n"
                        "PWWLo=AA00AA in a remark is no header\r\n"
                        "[QSORecords;9]\r\n"
                        "240701;1400;G4AAA;1;59;001;59;001;;IO91WM;;;N;N;\r\n"
                        "240701;1401;G4BBB;1;59;002;59;002;;JO01;5;;N;N;\r\n"
                        "240701;1402;DL1CCC;1;59;003;59;003;;JO62QM12;;;N;N;\r\n"
                        "240701;1403;g4aaa;1;59;004;59;004;;IO92AA;138;;N;N;\r\n"
                        "240701;1404;ZL1DDD;1;59;005;59;005;;RD98WK;;;N;N;D\r\n"
                        "240701;1405;F5EEE;1;59;006;59;006;;;;;N;N;\r\n"
                        "240701;1406;F6FFF;1;59;007;59;007;;JN18CS;;;N;N\r\n"
                        "240701;1407;F6FFF;1;59;008;59;008;;JN18CS;;;N;N\r\n"
                        "240701;1408;BAD\r\n"
                        "[END;G4XYZ]\r\n";
// The points written into the records add up to CQSOP: 1 + 930 + 20012 + 349 = 21292. CQSOs takes
// the four valid records and keeps the 3 after its semicolon. CODXC is inserted after CQSOP and
// gives the longest contact's whole km, 20011, which is one less than its points. ZL1DDD loses its
// D and the second F6FFF gains ;D, so duplicate marks are worked out afresh rather than copied
// from the input.
const std::string Scored = "[REG1TEST;1]\r\n"
                           "TName=Test contest\r\n"
                           "PCall=G4XYZ\r\n"
                           "PWWLo=io91wm\r\n"
                           "CQSOs=4;3\r\n"
                           "CQSOP=21292\r\n"
                           "CODXC=ZL1DDD;RD98WK;20011\r\n"
                           "[Remarks]\r\n"
                           "PWWLo=AA00AA in a remark is no header\r\n"
                           "[QSORecords;9]\r\n"
                           "240701;1400;G4AAA;1;59;001;59;001;;IO91WM;1;;N;N;\r\n"
                           "240701;1401;G4BBB;1;59;002;59;002;;JO01;0;;N;N;\r\n"
                           "240701;1402;DL1CCC;1;59;003;59;003;;JO62QM12;930;;N;N;\r\n"
                           "240701;1403;g4aaa;1;59;004;59;004;;IO92AA;0;;N;N;D\r\n"
                           "240701;1404;ZL1DDD;1;59;005;59;005;;RD98WK;20012;;N;N;\r\n"
                           "240701;1405;F5EEE;1;59;006;59;006;;;0;;N;N;\r\n"
                           "240701;1406;F6FFF;1;59;007;59;007;;JN18CS;349;;N;N\r\n"
                           "240701;1407;F6FFF;1;59;008;59;008;;JN18CS;0;;N;N;D\r\n"
                           "240701;1408;BAD\r\n"
                           "[END;G4XYZ]\r\n";

TEST(EdiScore, ScoresAHandCheckedLog)
{
  std::string out;
  CEdiScore score;
  std::string why;
  ASSERT_TRUE(ScoreEdiLog(Log, out, score, why)) << why;
  EXPECT_EQ(out, Scored);
  // Nine records: four valid, two duplicates and three invalid (JO01, the missing locator and the
  // unreadable line). Only the invalid records leave notes, so there are three.
  EXPECT_EQ(score.Records, 9);
  EXPECT_EQ(score.Valid, 4);
  EXPECT_EQ(score.Duplicates, 2);
  EXPECT_EQ(score.Invalid, 3);
  EXPECT_EQ(score.Points, 21292);
  EXPECT_EQ(score.LongestCall, "ZL1DDD");
  EXPECT_EQ(score.LongestKm, 20011);
  ASSERT_EQ(score.Notes.size(), 3u);
  EXPECT_EQ(score.Notes[0].Line, 11);
  EXPECT_NE(score.Notes[0].Why.find("\"JO01\""), std::string::npos) << score.Notes[0].Why;
  EXPECT_NE(score.Notes[1].Why.find("no locator"), std::string::npos) << score.Notes[1].Why;
  EXPECT_EQ(score.Notes[2].Line, 18);
  // Scoring what it wrote gives the same again.
  std::string again;
  // The second pass finds CQSOs, CQSOP and CODXC already in the header, and must rewrite them
  // where they stand rather than add them again.
  ASSERT_TRUE(ScoreEdiLog(out, again, score, why));
  EXPECT_EQ(again, out);
}

TEST(EdiScore, PlainLineEndsAndMissingHeaderValues)
{
  const std::string log = "[REG1TEST;1]\nPWWLo=JO01AA\n[QSORecords;1]\n"
                          "240701;1400;G4AAA;1;59;001;59;001;;JO01AA;;;N;N;";
  std::string out;
  CEdiScore score;
  std::string why;
  ASSERT_TRUE(ScoreEdiLog(log, out, score, why)) << why;
  // With plain \n endings and no CQSOs or CQSOP, the scorer is expected to add both, with a
  // multiplier of 1, and to put CODXC before [QSORecords], each ending in \n. The last record has
  // no line end and is still scored.
  EXPECT_EQ(out, "[REG1TEST;1]\nPWWLo=JO01AA\nCQSOs=1;1\nCQSOP=1\nCODXC=G4AAA;JO01AA;0\n"
                 "[QSORecords;1]\n240701;1400;G4AAA;1;59;001;59;001;;JO01AA;1;;N;N;");
}

// Each CQSOs line keeps its own multiplier: nothing of one line, not even a
// stray carriage return, moves into another, so scoring twice changes nothing.
TEST(EdiScore, ScoringItsOwnOutputChangesNothing)
{
  // The first CQSOs line has an empty count and x as its multiplier, and the second ends in
  // \r\r\n. Each line keeps its own multiplier and ending, and CQSOP and CODXC follow the last
  // CQSOs line with \r\n.
  const std::string log = "[REG1TEST;1]\r\nCQSOs=;x\nPWWLo=IO91WM\r\nCQSOs=99;3\r\r\n"
                          "[QSORecords;1]\r\n240701;1400;G4AAA;1;59;001;59;001;;IO91WM;;;N;N;\r\n";
  std::string out;
  CEdiScore score;
  std::string why;
  ASSERT_TRUE(ScoreEdiLog(log, out, score, why)) << why;
  EXPECT_EQ(out, "[REG1TEST;1]\r\nCQSOs=1;x\nPWWLo=IO91WM\r\nCQSOs=1;3\r\r\nCQSOP=1\r\n"
                 "CODXC=G4AAA;IO91WM;0\r\n[QSORecords;1]\r\n"
                 "240701;1400;G4AAA;1;59;001;59;001;;IO91WM;1;;N;N;\r\n");
  std::string again;
  ASSERT_TRUE(ScoreEdiLog(out, again, score, why));
  EXPECT_EQ(again, out);
}

TEST(EdiScore, RefusesWhatIsNoScorableLog)
{
  const struct
  {
    std::string Log;
    const char* Why;
  } cases[] = {
      {"", "empty"},
      {"<ADIF_VER:5>3.1.4<EOH>\n", "not a REG1TEST log"},
      {"[REG1TEST;1]\n[QSORecords;0]\n", "no PWWLo"},
      {"[REG1TEST;1]\nPWWLo=IO91\n[QSORecords;0]\n", "PWWLo \"IO91\""},
      {"[REG1TEST;1]\nPWWLo=IO91ZZ\n[QSORecords;0]\n", "PWWLo \"IO91ZZ\""},
      {"[REG1TEST;1]\nPWWLo=IO91WM\n[Remarks]\n", "no [QSORecords]"},
      {"[REG1TEST;1]\nPWWLo=IO91WM\n[QSORecords;1]\n" + std::string(EdiMaxBytes, ';'),
       "larger than"},
  };
  for (const auto& c : cases)
  {
    // The output starts as "kept", so the check below shows that a refused log leaves the output
    // untouched.
    std::string out = "kept";
    CEdiScore score;
    std::string why;
    EXPECT_FALSE(ScoreEdiLog(c.Log, out, score, why)) << c.Why;
    EXPECT_NE(why.find(c.Why), std::string::npos) << why;
    EXPECT_EQ(out, "kept");
  }
}

TEST(EdiScore, UnreadableRecordsStayAsTheyAre)
{
  // One line is longer than EdiLineMaxBytes, one has an empty call and one holds control bytes.
  // With the blank line that makes four lines, yet three are expected invalid, so the blank line
  // is not counted as a record.
  const std::string longLine = "240701;1400;G4LONG;" + std::string(EdiLineMaxBytes, 'x') +
                               ";;;;;;IO91WM;;;N;N;";
  const std::string log = "[REG1TEST;1]\nPWWLo=IO91WM\n[QSORecords;3]\n" + longLine +
                          "\n240701;1400;;1;59;001;59;001;;IO91WM;;;N;N;\n\n"
                          "\x01\xfe;\n";
  std::string out;
  CEdiScore score;
  std::string why;
  ASSERT_TRUE(ScoreEdiLog(log, out, score, why));
  EXPECT_EQ(score.Invalid, 3);
  EXPECT_EQ(score.Points, 0);
  // Everything from [QSORecords onward must match the input byte for byte: records that cannot be
  // read get no points or marks, although the header above them may change.
  EXPECT_EQ(out.substr(out.find("[QSORecords")), log.substr(log.find("[QSORecords")));
}
} // namespace
