// What every UDP listener lets through before a datagram is read: at most
// DatagramMaxBytes, and at most a given number a second (the rest are
// dropped and counted, so a flood costs the window little). Times come from
// the caller, so it tests without waiting. Nothing here fails.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

// Largest datagram read; the messages read here are a few hundred bytes.
inline constexpr std::size_t DatagramMaxBytes = 4096;
// Most datagrams handled a second on one socket.
inline constexpr int DatagramsPerSecond = 20;

enum class EGateVerdict
{
  Pass,
  TooBig,
  TooMany,
};

class CDatagramGate
{
public:
  using CClock = std::chrono::steady_clock;

  explicit CDatagramGate(int perSecond = DatagramsPerSecond, std::size_t maxBytes = DatagramMaxBytes);

  EGateVerdict Admit(std::size_t bytes, CClock::time_point now);

  std::uint64_t Passed() const { return PassedCount; }
  std::uint64_t TooBigCount() const { return BigCount; }
  std::uint64_t TooManyCount() const { return ManyCount; }

private:
  int PerSecond;
  std::size_t MaxBytes;
  CClock::time_point WindowStart{};
  int InWindow = 0;
  std::uint64_t PassedCount = 0;
  std::uint64_t BigCount = 0;
  std::uint64_t ManyCount = 0;
};
