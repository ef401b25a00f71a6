#include "terrain/BatchedReads.h"

#include <liburing.h>

#include <algorithm>
#include <cerrno>
#include <unistd.h>

struct CBatchedReads::CRing
{
  io_uring Ring{};
};

CBatchedReads::CBatchedReads(EBatchedReadWay way) : Wanted(way) {}

CBatchedReads::~CBatchedReads()
{
  if (Ring != nullptr)
    io_uring_queue_exit(&Ring->Ring);
}

EBatchedReadWay CBatchedReads::Way() const
{
  if (Wanted == EBatchedReadWay::Pread || (Tried && Ring == nullptr))
    return EBatchedReadWay::Pread;
  return EBatchedReadWay::Ring;
}

bool ReadWhole(CBatchedRead& read)
{
  std::size_t done = 0;
  while (done < read.Length)
  {
    const ssize_t got =
        ::pread(read.Fd, read.Into + done, read.Length - done, read.Offset + static_cast<off_t>(done));
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0)
      return false;
    done += static_cast<std::size_t>(got);
  }
  read.Done = true;
  return true;
}

void CBatchedReads::Run(std::vector<CBatchedRead>& reads)
{
  if (Wanted == EBatchedReadWay::Ring && !Tried)
  {
    Tried = true;
    auto ring = std::make_unique<CRing>();
    if (io_uring_queue_init(static_cast<unsigned>(MaxInFlight), &ring->Ring, 0) == 0)
      Ring = std::move(ring);
  }
  for (std::size_t first = 0; first < reads.size(); first += MaxInFlight)
  {
    const std::size_t count = std::min(MaxInFlight, reads.size() - first);
    bool ringDone = false;
    if (Ring != nullptr)
    {
      io_uring* ring = &Ring->Ring;
      for (std::size_t i = 0; i < count; ++i)
      {
        CBatchedRead& read = reads[first + i];
        read.Done = false;
        io_uring_sqe* entry = io_uring_get_sqe(ring); // never null: the ring holds MaxInFlight
        io_uring_prep_read(entry, read.Fd, read.Into, static_cast<unsigned>(read.Length),
                           static_cast<__u64>(read.Offset));
        io_uring_sqe_set_data64(entry, first + i);
      }
      int submitted = io_uring_submit(ring);
      while (submitted == -EINTR)
        submitted = io_uring_submit(ring);
      if (submitted == static_cast<int>(count))
      {
        std::size_t seen = 0;
        while (seen < count)
        {
          io_uring_cqe* completion = nullptr;
          const int waited = io_uring_wait_cqe(ring, &completion);
          if (waited == -EINTR)
            continue;
          if (waited < 0)
            break;
          CBatchedRead& read = reads[static_cast<std::size_t>(io_uring_cqe_get_data64(completion))];
          read.Done = completion->res >= 0 && static_cast<std::size_t>(completion->res) == read.Length;
          io_uring_cqe_seen(ring, completion);
          ++seen;
        }
        ringDone = seen == count;
      }
      if (!ringDone)
      {
        // A ring that fails midway is given up for good; nothing it still
        // holds may write into buffers later, so it is torn down first.
        io_uring_queue_exit(ring);
        Ring.reset();
      }
    }
    if (!ringDone)
      for (std::size_t i = 0; i < count; ++i)
        reads[first + i].Done = ReadWhole(reads[first + i]);
  }
  // A short read through the ring (rare: a file shorter than it was) is left
  // for the caller; pread's own loop already finished what it could.
}
