// Modbus RTU framing and CRC by libmodbus. libmodbus reads and writes a file descriptor, so the codec
// hands it frames through a socket pair of its own: the line layer stays free to pace bytes and to
// judge line settings, and every CRC is computed by code this project did not write: the tool's own CRC
// (src/protocol) is kept out of the virtual module on purpose, so that each checks the other.
#pragma once
#include <cstdint>
#include <string>

#include "Bytes.h"

struct _modbus;

namespace sim {

class RtuCodec {
  public:
    RtuCodec();
    ~RtuCodec();
    RtuCodec(const RtuCodec&) = delete;
    RtuCodec& operator=(const RtuCodec&) = delete;

    struct Request {
        std::uint8_t station = 0;  // as addressed: a module's own address or 0
        Bytes pdu;                 // function code and data
        std::string error;         // set when the bytes are not a request
    };
    // One request frame, exactly: bytes before or after a frame make the whole burst unreadable,
    // as on a line where a frame is what lies between two silences.
    Request parse(const Bytes& frame);
    // The reply frame of `station`: address, PDU and CRC.
    Bytes frame(std::uint8_t station, const Bytes& pdu);

  private:
    Bytes drain(int fd);

    _modbus* context_ = nullptr;
    int ends_[2] = {-1, -1};  // [0] libmodbus's, [1] ours
};

}  // namespace sim
