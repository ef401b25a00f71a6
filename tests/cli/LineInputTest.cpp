/*
 * Tests CLineInput, which reads lines from a file descriptor. A writer thread feeds the text
 * through a pipe in pieces of a chosen size, Next gives each line as a view with a flag telling
 * whether it was cut, and the callback passed to the constructor is counted each time the reader
 * waits for input. The cases cover LF and CR LF line ends, lines that span read blocks, lines cut
 * at LineMaxBytes, carriage returns at the limit, and a UTF-8 byte order mark at the start.
 */
#include "cli/LineInput.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
// Feeds the text through a pipe in small pieces, as a slow producer would.
std::vector<std::string> ReadLines(const std::string& text, std::vector<bool>* cuts = nullptr,
                                   int* waits = nullptr, size_t piece = 4093)
{
  int fds[2];
  // The writer runs on its own thread, so a text larger than the pipe's buffer cannot block while
  // this thread reads.
  EXPECT_EQ(pipe(fds), 0);
  std::thread writer([&text, piece, fd = fds[1]] {
    for (size_t at = 0; at < text.size(); at += piece)
    {
      const size_t n = std::min(piece, text.size() - at);
      if (write(fd, text.data() + at, n) != static_cast<ssize_t>(n))
        break;
    }
    // Closing the write end gives the reader end of file, and that ends the Next loop.
    close(fd);
  });
  int waited = 0;
  CLineInput input(fds[0], [&waited] { ++waited; });
  std::vector<std::string> lines;
  std::string_view line;
  bool cut = false;
  while (input.Next(line, cut))
  {
    // Each view is copied into an owned string as soon as it arrives.
    lines.emplace_back(line);
    if (cuts)
      cuts->push_back(cut);
  }
  // The join comes after the loop, because the reader reaches end of file only once the writer has
  // closed its end.
  writer.join();
  close(fds[0]);
  if (waits)
    *waits = waited;
  return lines;
}

TEST(CliLineInput, LineEndsAndTheLastLine)
{
  // LF and CR LF both end a line, an empty line still counts, and a last line without a line end
  // is kept. Empty input gives no lines.
  EXPECT_EQ(ReadLines("a\r\nb\n\nc"), (std::vector<std::string>{"a", "b", "", "c"}));
  EXPECT_EQ(ReadLines("only\n"), (std::vector<std::string>{"only"}));
  EXPECT_TRUE(ReadLines("").empty());
}

TEST(CliLineInput, ManyLinesAcrossBlocksArriveWhole)
{
  std::string text;
  // With 100000 lines the text spans many 4093-byte pieces, so lines are split across reads.
  constexpr int Count = 100000;
  for (int i = 0; i < Count; ++i)
    text += std::to_string(i) + " N " + std::to_string(i % 180) + " W\n";
  int waits = 0;
  const std::vector<std::string> lines = ReadLines(text, nullptr, &waits);
  ASSERT_EQ(lines.size(), static_cast<size_t>(Count));
  // Checks every 9973rd line (0, 9973, 19946 and so on) as well as the last one.
  for (int i = 0; i < Count; i += 9973)
    EXPECT_EQ(lines[static_cast<size_t>(i)], std::to_string(i) + " N " + std::to_string(i % 180) + " W");
  EXPECT_EQ(lines.back(), std::to_string(Count - 1) + " N " + std::to_string((Count - 1) % 180) + " W");
  // Output is flushed before every wait for input.
  EXPECT_GT(waits, 1);
}

TEST(CliLineInput, OverlongLineIsCutAndTheNextLineSurvives)
{
  // Only the first LineMaxBytes are kept and the line is marked cut. The rest, up to the LF, is
  // dropped, so "after" still comes out as the next line.
  const std::string longLine(3 * LineMaxBytes + 5, 'L');
  std::vector<bool> cuts;
  const std::vector<std::string> lines = ReadLines("first\n" + longLine + "\nafter\n", &cuts);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "first");
  EXPECT_EQ(lines[1], std::string(LineMaxBytes, 'L'));
  EXPECT_TRUE(cuts[1]);
  EXPECT_EQ(lines[2], "after");
  EXPECT_FALSE(cuts[2]);
}

// The limit counts the line's content: a CR before the LF is line end, also
// when the LF comes in a later read or never comes.
TEST(CliLineInput, LimitCountsTheContentNotTheCarriageReturn)
{
  const std::string full(LineMaxBytes, 'F');
  const std::string over(LineMaxBytes + 1, 'O');
  // In "CR inside" the content is LineMaxBytes - 1 'F's, then a CR and 'x', which is LineMaxBytes
  // + 1 bytes. That CR is not a line end, so the line is cut to the 'F's plus the CR.
  const struct
  {
    const char* Name;
    std::string Text;
    std::string Line;
    bool Cut;
  } cases[] = {
      {"LF", full + "\nnext\n", full, false},
      {"CR LF", full + "\r\nnext\n", full, false},
      {"CR at the end", full + "\r", full, false},
      {"one byte over, LF", over + "\nnext\n", over.substr(0, LineMaxBytes), true},
      {"one byte over, CR LF", over + "\r\nnext\n", over.substr(0, LineMaxBytes), true},
      {"CR inside", full.substr(1) + "\rx\nnext\n", (full.substr(1) + "\rx").substr(0, LineMaxBytes), true},
  };
  for (const auto& c : cases)
  {
    // Whole, and split just after the CR so the LF is not yet read.
    for (const size_t piece : {size_t{4093}, LineMaxBytes + 1})
    {
      SCOPED_TRACE(std::string(c.Name) + ", pieces of " + std::to_string(piece));
      std::vector<bool> cuts;
      const std::vector<std::string> lines = ReadLines(c.Text, &cuts, nullptr, piece);
      ASSERT_FALSE(lines.empty());
      EXPECT_EQ(lines[0], c.Line);
      EXPECT_EQ(cuts[0], c.Cut);
      // Only the cases that end in "next\n" give a second line; "CR at the end" gives one line.
      if (c.Text.ends_with("next\n"))
      {
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[1], "next");
      }
      else
        EXPECT_EQ(lines.size(), 1u);
    }
  }
}

const std::string ByteOrderMark = "\xEF\xBB\xBF";

TEST(CliLineInput, ByteOrderMarkAtTheStartIsSkipped)
{
  // Includes bytes that only begin the mark and a line that starts with other multibyte bytes.
  // Those must pass through unchanged.
  const std::vector<std::string> texts = {
      "IO91WM\n51.5 N 1.25 W\n", "a\r\nb\n\nc", "only", "\n", "\r\n", "\nsecond\n", "",
      "\xEF\xBB", "\xEF\xBB\n", "\xC2\xB0 N\n"};
  for (const std::string& text : texts)
  {
    SCOPED_TRACE(text);
    const std::vector<std::string> plain = ReadLines(text);
    EXPECT_EQ(ReadLines(ByteOrderMark + text), plain);
    // The mark split over several reads is still the mark.
    EXPECT_EQ(ReadLines(ByteOrderMark + text, nullptr, nullptr, 1), plain);
  }
}

TEST(CliLineInput, ByteOrderMarkCountsOnlyAtTheStart)
{
  // A mark after the first line, or after other bytes, is kept as part of the line.
  EXPECT_EQ(ReadLines("a\n" + ByteOrderMark + "b\n"),
            (std::vector<std::string>{"a", ByteOrderMark + "b"}));
  EXPECT_EQ(ReadLines("a " + ByteOrderMark + "b\n"),
            (std::vector<std::string>{"a " + ByteOrderMark + "b"}));
  // Only one mark goes: a second one belongs to the line.
  EXPECT_EQ(ReadLines(ByteOrderMark + ByteOrderMark + "c\n"),
            (std::vector<std::string>{ByteOrderMark + "c"}));
}
} // namespace
