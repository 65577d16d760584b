// Asks a serial driver to hand over received bytes at once rather than after its latency timer (a USB
// adapter holds them up to 16 ms otherwise).
#pragma once

namespace ctl {
// True when the driver took the request; a pseudo-terminal or a system without the request says false.
bool AskLowLatency(int fd);
}  // namespace ctl
