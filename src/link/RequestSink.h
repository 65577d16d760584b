// Where a request handler puts its request: the pending kind first, then the command text.
#pragma once
#include <cstdint>
#include <string>

// The kinds of request that the command path itself knows.
namespace kinds {
inline constexpr std::int32_t Searching = -1;  // a search runs: no reply is taken
inline constexpr std::int32_t LogOnly = 0;     // the reply is only logged
}  // namespace kinds

class RequestSink {
  public:
    virtual ~RequestSink() = default;
    // The kind of the request whose reply is awaited.
    virtual std::int32_t PendingCmd() const = 0;
    virtual void setPendingCmd(std::int32_t kind) = 0;
    // Frames the text ("01 03 00 28 00 01"), appends the CRC and sends it, or says the port is closed.
    virtual void SendCommand(const std::string& commandText) = 0;
};
