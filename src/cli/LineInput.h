// CLineInput: the lines of a file descriptor, read in large blocks into one
// fixed buffer (constant memory whatever the input size). Before it waits for
// more input it calls the given hook, so output can be flushed and a reader
// at a terminal or a pipe sees each answer as soon as its line is in.
// A UTF-8 byte-order mark at the very start of the input is skipped; one
// anywhere else stays in its line. A line longer than LineMaxBytes is cut
// there and flagged; read errors end the input as end of file does (Failed
// tells them apart).
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

inline constexpr std::size_t LineMaxBytes = 1 << 16;
inline constexpr std::size_t InputBlockBytes = 1 << 18;

class CLineInput
{
public:
  CLineInput(int fd, std::function<void()> beforeWait);

  // The next line without its line end (LF, or CR LF). False at the end.
  // The view is valid until the next call. cut is true when the line was
  // longer than LineMaxBytes and only its start is given.
  bool Next(std::string_view& line, bool& cut);
  bool Failed() const { return ReadFailed; }

private:
  // Moves the unread rest to the front and reads more; false when nothing came.
  bool Fill();
  void SkipByteOrderMark();

  int Fd;
  std::function<void()> BeforeWait;
  std::vector<char> Buffer;
  std::size_t Begin = 0;
  std::size_t End = 0;
  bool Eof = false;
  bool AtStart = true;   // no line given yet
  bool SkipRest = false; // the line given last was cut; its rest is still to come
  bool ReadFailed = false;
};

// A line without the blanks, tabs and returns around it, as it is converted.
std::string_view TrimLine(std::string_view line);
