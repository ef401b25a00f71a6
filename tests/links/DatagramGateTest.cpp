#include "links/DatagramGate.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

TEST(DatagramGate, AFloodIsCutToTheRateAndCounted)
{
  CDatagramGate gate(20, 4096);
  const auto start = CDatagramGate::CClock::time_point{} + 100s;
  int passed = 0;
  // 1000 datagrams within 0.5 s: only 20 pass.
  for (int i = 0; i < 1000; ++i)
    passed += gate.Admit(100, start + std::chrono::microseconds(500 * i)) == EGateVerdict::Pass;
  EXPECT_EQ(passed, 20);
  EXPECT_EQ(gate.TooManyCount(), 980u);
  // A second later the next ones pass again.
  EXPECT_EQ(gate.Admit(100, start + 1100ms), EGateVerdict::Pass);
  EXPECT_EQ(gate.Passed(), 21u);
}

TEST(DatagramGate, OversizedDatagramsNeverPass)
{
  CDatagramGate gate(20, 4096);
  const auto now = CDatagramGate::CClock::time_point{} + 5s;
  EXPECT_EQ(gate.Admit(4096, now), EGateVerdict::Pass);
  EXPECT_EQ(gate.Admit(4097, now), EGateVerdict::TooBig);
  EXPECT_EQ(gate.Admit(65507, now), EGateVerdict::TooBig);
  EXPECT_EQ(gate.TooBigCount(), 2u);
  // Too big ones use up none of the second's share.
  int passed = 0;
  for (int i = 0; i < 30; ++i)
    passed += gate.Admit(10, now) == EGateVerdict::Pass;
  EXPECT_EQ(passed, 19);
}

TEST(DatagramGate, SteadySendersAtTheRateAllPass)
{
  CDatagramGate gate(20, 4096);
  auto now = CDatagramGate::CClock::time_point{} + 1s;
  for (int i = 0; i < 200; ++i, now += 50ms)
    EXPECT_EQ(gate.Admit(10, now), EGateVerdict::Pass) << i;
}
