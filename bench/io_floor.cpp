// The input/output floor of a batch converter: reads "latitude longitude" per
// line and writes the two numbers back, with no conversion in between. Reads
// and writes in large blocks and parses and prints without locales, as a
// converter at its best would; nothing a converter does can cost less.
#include <charconv>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace
{
constexpr size_t BlockBytes = 1 << 18;
constexpr size_t NumberBytes = 32;

struct COut
{
  std::vector<char> Block = std::vector<char>(BlockBytes);
  size_t Used = 0;
  void Flush()
  {
    for (size_t done = 0; done < Used;)
    {
      const ssize_t n = ::write(1, Block.data() + done, Used - done);
      if (n <= 0)
        _exit(1);
      done += static_cast<size_t>(n);
    }
    Used = 0;
  }
  void Number(double value, char after)
  {
    if (Block.size() - Used < NumberBytes + 1)
      Flush();
    char* end = std::to_chars(Block.data() + Used, Block.data() + Block.size(), value).ptr;
    *end++ = after;
    Used = static_cast<size_t>(end - Block.data());
  }
};

const char* SkipBlanks(const char* p, const char* end)
{
  while (p < end && (*p == ' ' || *p == '\t' || *p == ','))
    ++p;
  return p;
}
} // namespace

int main()
{
  std::vector<char> in(BlockBytes);
  COut out;
  size_t kept = 0;
  while (true)
  {
    const ssize_t got = ::read(0, in.data() + kept, in.size() - kept);
    if (got <= 0)
      break;
    const char* p = in.data();
    const char* end = in.data() + kept + static_cast<size_t>(got);
    while (const char* lf = static_cast<const char*>(std::memchr(p, '\n', end - p)))
    {
      double a = 0.0;
      double b = 0.0;
      const char* q = std::from_chars(SkipBlanks(p, lf), lf, a).ptr;
      std::from_chars(SkipBlanks(q, lf), lf, b);
      out.Number(a, '\t');
      out.Number(b, '\n');
      p = lf + 1;
    }
    kept = static_cast<size_t>(end - p);
    std::memmove(in.data(), p, kept);
  }
  out.Flush();
  return 0;
}
