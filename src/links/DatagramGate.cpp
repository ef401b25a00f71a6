#include "links/DatagramGate.h"

CDatagramGate::CDatagramGate(int perSecond, std::size_t maxBytes)
  : PerSecond(perSecond), MaxBytes(maxBytes)
{
}

EGateVerdict CDatagramGate::Admit(std::size_t bytes, CClock::time_point now)
{
  if (bytes > MaxBytes)
  {
    ++BigCount;
    return EGateVerdict::TooBig;
  }
  // A fresh second starts at the first datagram after the last one ended.
  if (InWindow == 0 || now - WindowStart >= std::chrono::seconds(1) || now < WindowStart)
  {
    WindowStart = now;
    InWindow = 0;
  }
  if (InWindow >= PerSecond)
  {
    ++ManyCount;
    return EGateVerdict::TooMany;
  }
  ++InWindow;
  ++PassedCount;
  return EGateVerdict::Pass;
}
