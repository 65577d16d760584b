// The serial library for [Ports] entries that name a module behind the network: `tcp://HOST:PORT` (a
// serial server: the frames go as they are) and `modbus-tcp://HOST:PORT` (a Modbus TCP gateway: each RTU
// frame written goes out as an MBAP request, each reply comes back as the RTU frame, check included).
// Every other port goes to the serial library it wraps. Calls return at once or within their bound, as
// on a serial device; a connection that breaks makes reads and writes fail as a vanished device does, and
// the next sio_open connects again.
#pragma once
#include <map>
#include <memory>

#include "platform/ByteArray.h"
#include "serial/PortMap.h"
#include "serial/SerialLibrary.h"

class NetworkPortLibrary final : public SerialLibrary {
  public:
    static constexpr int ConnectWaitMs = 1000;  // the window lists ports by opening them: kept short
    static constexpr int NoDevice = -2;
    static constexpr int InUse = -3;
    static constexpr int Broken = -5;

    // `ports` and `serial` must outlive the library.
    NetworkPortLibrary(const PortMap& ports, SerialLibrary& serial);
    ~NetworkPortLibrary() override;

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
    struct Connection;  // a TCP connection and what it carries
    Connection* find(int port);
    int fail(int port, PortError why, int result);
    // Takes what has arrived; false when the connection is gone.
    bool collect(Connection& c);

    const PortMap& ports_;
    SerialLibrary& serial_;
    std::map<int, std::unique_ptr<Connection>> open_;
    std::map<int, PortError> errors_;
};
