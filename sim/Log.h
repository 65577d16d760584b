// The log on standard error: one line per request, per reply and per event, stamped with the seconds
// since start. --quiet silences it; errors are always written.
#pragma once
#include <string>

#include "Bytes.h"
#include "Sensors.h"

namespace sim {

// "01 03 00 28": two upper-case digits per byte, single spaces between. The virtual module links none of
// the tool's libraries, so that it stays an independent peer; this is its own.
std::string hex(const Bytes& bytes);

class Log {
  public:
    Log(bool quiet, TimePoint start) : quiet_(quiet), start_(start) {}
    void line(TimePoint at, const std::string& text) const;
    void error(const std::string& text) const;

  private:
    bool quiet_;
    TimePoint start_;
};

}  // namespace sim
