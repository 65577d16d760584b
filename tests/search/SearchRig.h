// What a search runs on in these tests: the fake serial library and clock, a real port object with its
// 50 ms polling timer, the window's reply timer with the window's own handler subscribed first (while a
// search runs it only stops the timer), and a module that answers the probe on chosen ports and rates.
#pragma once
#include <cstdint>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "serial/Global.h"
#include "serial/cComm.h"
#include "support/FakeClock.h"
#include "support/FakeLine.h"
#include "support/FakeSerialLibrary.h"

// The probe frame that the main window sends.
inline const ByteArray Probe = {0x00, 0x03, 0x00, 0x00, 0x00, 0x05, 0x84, 0x18};
// A reply of the module to the probe (station 0, five registers).
inline const ByteArray Reply = {0x00, 0x03, 0x0A, 0x00, 0x01, 0x00, 0x02, 0x00,
                                0x03, 0x00, 0x04, 0x00, 0x05, 0xCD, 0xA5};

// Something that happened, and when (clock ms).
struct Happening {
    std::int64_t at;
    std::string what;
    bool operator==(const Happening&) const = default;
};
inline void PrintTo(const Happening& h, std::ostream* os) { *os << h.at << " " << h.what; }

// Answers every probe sent on `port` at one of `rates` with `reply`, in chunks read by successive polls.
class FakeModule {
  public:
    FakeModule(cComm& comm, FakeSerialLibrary& lib) : comm_(comm), lib_(lib) {
        sends_ = comm.OnSend.subscribe([this](const ByteArray&) { answer(); });
    }
    void answerOn(std::int32_t p, std::set<std::int32_t> r, std::vector<ByteArray> chunks = {Reply}) {
        port = p;
        rates = std::move(r);
        reply = std::move(chunks);
    }

    std::int32_t port = 0;
    std::set<std::int32_t> rates;
    std::vector<ByteArray> reply;

  private:
    void answer() {
        if (comm_.PortNumber() != port) return;
        for (std::int32_t rate : rates)
            if (Global::BaudToCode(rate) == comm_.BaudCode())
                for (const ByteArray& chunk : reply) lib_.deliver(chunk);
    }

    cComm& comm_;
    FakeSerialLibrary& lib_;
    Connection sends_;
};

struct SearchRig : FakeLine {
    SearchRig() {
        windowTick = Timer1.Tick.subscribe([this] {
            Timer1.stop();
            ++windowTicks;
        });
    }

    FakeEventLoop loop;
    FakeModule module{comm, lib};
    Connection windowTick;
    int windowTicks = 0;
};
