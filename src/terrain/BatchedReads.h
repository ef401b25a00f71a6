// CBatchedReads: many small reads from open files at given offsets, done
// together. Random points over many tiles cost one read each, and on most
// machines the system call around a read costs more than the read; a batch
// goes to the kernel through one io_uring submission instead, or read by read
// with pread where io_uring is unavailable (an old kernel, a sandbox that
// forbids it). The bytes are the same either way.
// Offsets and lengths in bytes. Failures are values: each read says whether
// it got all its bytes; a short or failed read leaves its buffer's contents
// undefined, for the caller to read again its own way.
#pragma once

#include <cstddef>
#include <memory>
#include <sys/types.h>
#include <vector>

struct CBatchedRead
{
  int Fd = -1;
  off_t Offset = 0;
  std::size_t Length = 0;
  unsigned char* Into = nullptr; // Length bytes
  bool Done = false;             // set by Run: all Length bytes were read
};

// How a batch reaches the kernel.
enum class EBatchedReadWay
{
  Ring,  // io_uring: one submission per batch
  Pread, // one pread per read
};

// One read done alone, all of it: restarts after a signal and after a short
// read; false (Done left false) when the file ends first or cannot be read.
bool ReadWhole(CBatchedRead& read);

class CBatchedReads
{
public:
  // Reads are never more than this many at once (the ring's size); a longer
  // batch goes in turns.
  static constexpr std::size_t MaxInFlight = 64;

  // The ring is made on first use. With way Pread it never is.
  explicit CBatchedReads(EBatchedReadWay way = EBatchedReadWay::Ring);
  ~CBatchedReads();
  CBatchedReads(const CBatchedReads&) = delete;
  CBatchedReads& operator=(const CBatchedReads&) = delete;

  // Does every read and sets its Done. The files must stay open meanwhile.
  void Run(std::vector<CBatchedRead>& reads);

  // The way batches go: Pread when asked for, or once no ring could be made.
  EBatchedReadWay Way() const;

private:
  struct CRing;
  EBatchedReadWay Wanted;
  bool Tried = false;
  std::unique_ptr<CRing> Ring;
};
