// The line that the command path and a search run on in tests: a port object on the fake serial library
// and the fake clock, polled by its 50 ms timer, the window's 300 ms reply timer Timer1 and the timer of
// the command path's wait for a reply.
#pragma once
#include "serial/cComm.h"
#include "support/FakeClock.h"
#include "support/FakeSerialLibrary.h"

struct FakeLine {
    FakeLine() { comm.InitObject(poll); }

    FakeSerialLibrary lib;
    FakeClock clock;
    FakeTimer poll{clock};
    FakeTimer Timer1{clock, 300};
    FakeTimer replyWait{clock};  // the command path's own
    cComm comm{lib, clock};
};
