// A Modbus RTU client for the tests, writing raw frames to a serial device at termios settings of its
// choice and collecting what comes back.
#pragma once
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

using Frame = std::vector<std::uint8_t>;

// The frame with its CRC-16/MODBUS appended, low byte first. Computed here, apart from the module's
// own codec, so that the two check each other.
Frame withCrc(Frame frame);

class PtyClient {
  public:
    using Duration = std::chrono::milliseconds;

    // Opens `device` at `baud`, eight data bits, no parity and one or two stop bits.
    PtyClient(const std::string& device, int baud, bool twoStopBits = false);
    ~PtyClient();
    PtyClient(const PtyClient&) = delete;
    PtyClient& operator=(const PtyClient&) = delete;

    void setLine(int baud, bool twoStopBits = false);
    void send(const Frame& frame);
    // Everything received until `silence` passes without a byte, waiting at most `timeout` for the first.
    Frame receive(Duration timeout = Duration(2000), Duration silence = Duration(100));
    // send, then receive.
    Frame ask(const Frame& frame, Duration timeout = Duration(2000));

    struct Timed {
        std::uint8_t byte;
        std::chrono::steady_clock::time_point at;
    };
    // As receive, with the moment each byte was read.
    std::vector<Timed> receiveTimed(Duration timeout = Duration(2000), Duration silence = Duration(100));

  private:
    int fd_ = -1;
};
