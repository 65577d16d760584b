// A scriptable serial library for tests: which ports open, what each call returns, bytes waiting to be
// read, and a record of every call with its arguments.
#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/ByteArray.h"
#include "serial/SerialLibrary.h"

class FakeSerialLibrary final : public SerialLibrary {
  public:
    struct Call {
        std::string name;
        std::vector<long> args;
        bool operator==(const Call&) const = default;
    };

    // --- script ---
    std::set<int> openable;            // ports whose sio_open returns 0
    std::map<std::string, int> fails;  // operation name -> result to return instead of 0 (sio_write too)
    // Why a failing call fails: sio_open of a port that is not openable (default NoDevice), and the
    // scripted failures of `fails` (default Other).
    std::map<int, PortError> openErrors;
    std::map<std::string, PortError> failReasons;
    long baud = 9600;  // what sio_getbaud answers
    // Bytes for the next reads: each sio_read takes the front chunk (at most len bytes of it).
    std::deque<ByteArray> incoming;
    // A negative value makes every read return it (a device that failed).
    int readError = 0;

    void deliver(const ByteArray& bytes) { incoming.push_back(bytes); }
    // The device of `port` vanishes: its reads and writes fail, it does not open; plugIn brings it back.
    void unplug(int port) {
        gone.insert(port);
        openable.erase(port);
    }
    void plugIn(int port) {
        gone.erase(port);
        openable.insert(port);
    }

    // --- record ---
    std::vector<Call> calls;
    std::vector<ByteArray> written;
    std::set<int> open;  // ports open now
    std::uint32_t writeTimeout = 0;
    std::vector<std::uint32_t> timeoutsSet;

    std::vector<Call> callsNamed(const std::string& name) const;
    void clearRecord() {
        calls.clear();
        written.clear();
        timeoutsSet.clear();
    }

    int sio_open(int port) override;
    int sio_close(int port) override;
    int sio_ioctl(int port, int baud, int mode) override;
    int sio_flowctrl(int port, int mode) override;
    int sio_DTR(int port, int mode) override;
    int sio_RTS(int port, int mode) override;
    long sio_getbaud(int port) override;
    int sio_read(int port, std::uint8_t* buf, int len) override;
    int sio_write(int port, const std::uint8_t* buf, int len) override;
    int sio_SetWriteTimeouts(int port, std::uint32_t totalTimeoutMs) override;
    int sio_GetWriteTimeouts(int port, std::uint32_t& totalTimeoutMs) override;
    PortError lastError(int port) override;

  private:
    int result(int port, const std::string& name);
    int fail(int port, PortError why, int result);

    std::set<int> gone;
    std::map<int, PortError> errors_;
};
