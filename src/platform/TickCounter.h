// The millisecond tick counter: 32 bits, wrapping around about every 49.7 days.
#pragma once
#include <cstdint>

class TickCounter {
  public:
    virtual ~TickCounter() = default;
    virtual std::uint32_t GetTickCount() const = 0;
};
