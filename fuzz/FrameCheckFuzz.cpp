// The frame check: any bytes with their CRC appended pass CheckCRC; with one byte changed they fail.
#include <cstdlib>

#include "link/Module1.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ByteArray frame(data, data + size);
    Module1::CheckCRC(frame, frame.size());  // arbitrary input must be safe
    Module1::CheckCRC(frame, frame.size() + 5);
    if (frame.empty()) return 0;
    const std::size_t n = frame.size();
    frame.resize(n + 2);
    Module1::GetCRC(frame, n, frame[n], frame[n + 1]);
    if (!Module1::CheckCRC(frame, frame.size())) std::abort();
    frame[data[0] % n] ^= 0x01;  // CRC-16 detects every single-bit error
    if (Module1::CheckCRC(frame, frame.size())) std::abort();
    return 0;
}
