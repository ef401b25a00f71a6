// Batched reads give each read its file's bytes, through the ring and
// through pread alike, and say which reads came short.
#include "terrain/BatchedReads.h"

#include "TileFixture.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace
{
// Byte i of the file is this, so any misplaced read shows.
unsigned char ByteAt(std::size_t i) { return static_cast<unsigned char>((i * 131u + i / 251u) & 0xFFu); }
constexpr std::size_t FileBytes = 200000;

class BatchedReadsTest : public ::testing::TestWithParam<EBatchedReadWay>
{
protected:
  void SetUp() override
  {
    std::string bytes(FileBytes, '\0');
    for (std::size_t i = 0; i < FileBytes; ++i)
      bytes[i] = static_cast<char>(ByteAt(i));
    Folder.Write("data.bin", bytes);
    Fd = ::open(Folder.Path("data.bin").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(Fd, 0);
  }
  void TearDown() override
  {
    if (Fd >= 0)
      ::close(Fd);
  }

  CTileFolder Folder;
  int Fd = -1;
};
} // namespace

TEST_P(BatchedReadsTest, EachReadGetsItsOwnBytesOrSaysItCameShort)
{
  struct CCase
  {
    off_t Offset;
    std::size_t Length;
    bool Whole; // the file holds all of it
  };
  const std::vector<CCase> cases = {
      {0, 1, true},
      {0, 4804, true},
      {FileBytes - 7, 7, true},   // ends on the file's last byte
      {FileBytes - 7, 8, false},  // one byte past the end: short
      {FileBytes + 10, 4, false}, // wholly past the end: nothing
      {12345, 14404, true},
  };
  // More reads than go at once, so that the batch goes in turns.
  std::vector<CCase> all;
  for (int round = 0; round < 30; ++round)
    for (const CCase& c : cases)
      all.push_back({c.Offset < off_t{FileBytes / 2} ? c.Offset + round * 17 : c.Offset, c.Length, c.Whole});
  ASSERT_GT(all.size(), CBatchedReads::MaxInFlight);

  std::vector<std::vector<unsigned char>> buffers(all.size());
  std::vector<CBatchedRead> reads;
  for (std::size_t i = 0; i < all.size(); ++i)
  {
    buffers[i].assign(all[i].Length, 0);
    reads.push_back({Fd, all[i].Offset, all[i].Length, buffers[i].data(), !all[i].Whole});
  }
  CBatchedReads reader(GetParam());
  reader.Run(reads);
  for (std::size_t i = 0; i < all.size(); ++i)
  {
    EXPECT_EQ(reads[i].Done, all[i].Whole) << "read " << i << " at " << all[i].Offset;
    if (!reads[i].Done)
      continue;
    for (std::size_t b = 0; b < all[i].Length; ++b)
      if (buffers[i][b] != ByteAt(static_cast<std::size_t>(all[i].Offset) + b))
      {
        ADD_FAILURE() << "read " << i << " byte " << b;
        break;
      }
  }
  // The way in use stays what it was asked for, unless no ring could be made.
  if (GetParam() == EBatchedReadWay::Pread)
  {
    EXPECT_EQ(reader.Way(), EBatchedReadWay::Pread);
  }
}

TEST_P(BatchedReadsTest, AClosedFileFailsItsReadsOnly)
{
  std::vector<unsigned char> good(100), bad(100);
  std::vector<CBatchedRead> reads = {{-1, 0, 100, bad.data(), true}, {Fd, 50, 100, good.data(), false}};
  CBatchedReads reader(GetParam());
  reader.Run(reads);
  EXPECT_FALSE(reads[0].Done);
  EXPECT_TRUE(reads[1].Done);
  EXPECT_EQ(good[0], ByteAt(50));
  EXPECT_EQ(good[99], ByteAt(149));
}

INSTANTIATE_TEST_SUITE_P(Ways, BatchedReadsTest,
                         ::testing::Values(EBatchedReadWay::Ring, EBatchedReadWay::Pread),
                         [](const auto& info) {
                           return info.param == EBatchedReadWay::Ring ? "Ring" : "Pread";
                         });
