// The waits on a serial line to a module, each named once with why it is what it is. The port object,
// the panels' command path, the line they share with the tools and the client's transports (the command
// line's) all take them from here.
#pragma once
#include <chrono>

struct LineWaits {
    // Silence after the last byte that ends a frame in the port object. A module sends a reply without
    // pauses, and a byte takes 37 ms at 300 bit/s, the slowest rate offered: a gap of this much is only
    // ever between frames. At the 50 ms poll a reply is noticed 100 to 150 ms after its last byte.
    std::chrono::milliseconds frameGap{100};
    // The window's reply timer Timer1: after a frame end it waits this long for further bursts before it
    // takes the reply, so that a reply delivered in pieces (an adapter, a scheduler) is taken whole.
    std::chrono::milliseconds replySettle{300};
    // The panels keep the line after each frame they sent or saw end, and wait this long for their
    // reply: a read of all eight channels is answered in 0.7 s at 300 bit/s, then come the frame gap
    // (up to 150 ms) and the settle; the rest is for the module's own answering time.
    std::chrono::milliseconds panelHold{2000};
    // A tool's reply whose bytes keep coming without its length or a frame end (a flood) is cut off
    // this long after the wait for its first byte: the module's longest reply, 21 bytes, takes 0.7 s at
    // 300 bit/s.
    std::chrono::milliseconds replyLimit{1000};
    // What the system holds back before a reader sees bytes (a USB adapter's latency timer, 16 ms by
    // default, and the scheduler): added to the silence that ends a reply, so that it is not cut where
    // the line had no gap.
    std::chrono::milliseconds deliverySlack{20};
};

inline constexpr LineWaits Waits{};
