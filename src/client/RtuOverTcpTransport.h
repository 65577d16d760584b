// Modbus RTU on a TCP connection to a serial device server, which hands on the bytes of the RS-485 line
// behind it as they come: a byte stream like a serial device, so the line's rules of StreamTransport
// hold as they do on one (the silence before a request, a reply matched to its request, the line's
// echo), every wait lengthened by the network's latency. A connection that breaks gives LinkLost and is
// made again at the next request.
#pragma once
#include <memory>
#include <variant>

#include "client/NetConnection.h"
#include "client/StreamTransport.h"

namespace client {

class RtuOverTcpTransport final : public StreamTransport {
  public:
    // On a connection (see Connect) to a server whose serial line runs at `line`.
    RtuOverTcpTransport(NetConnection connection, const LineSettings& line, Milliseconds latency);

    // The line behind the server is set there, not from here: its settings only time the waits.
    bool setLine(const LineSettings& line) override;

  private:
    bool prepare() override;
    Answer wentAway(const std::string& why) override;
    bool send(const ByteArray& frame) override;
    ByteArray receiveUpTo(std::size_t most, Micros wait) override;
    // The connection broke: the device has gone until it is made again.
    void broke(const NetProblem& problem);

    NetConnection connection_;
};

}  // namespace client
