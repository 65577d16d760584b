// The main window on the running program's own pieces (the testing library's real context), with a
// settings store of its own and a tick counter that keeps its last reading.
#pragma once
#include <QStringList>
#include <stdexcept>

#include "app/AppContext.h"
#include "app/frmMain.h"
#include "platform/QtPlatform.h"
#include "platform/QtWindowTimer.h"
#include "serial/PortMap.h"
#include "support/RealContext.h"

// The program's millisecond tick counter, keeping its last reading: read in a polling tick after the port
// object, it is the reading the port object applied its frame-gap rule to in that tick.
class WatchedTicks final : public TickCounter {
  public:
    std::uint32_t GetTickCount() const override { return last = counter_.GetTickCount(); }
    mutable std::uint32_t last = 0;

  private:
    QtTickCounter counter_;
};

class BenchRig {
  public:
    // named: port number -> device; found: the devices taken as the system's own.
    explicit BenchRig(PortMap::Named named = {}, const QStringList& found = {})
        : real(std::move(named), found, QStringLiteral("tmx810-bench")) {}

    // The window's polling timer: the one the port object set to 50 ms.
    QtWindowTimer& pollTimer() const {
        for (QtWindowTimer* timer : real.timers)
            if (timer->interval() == 50) return *timer;
        throw std::logic_error("no polling timer");
    }

    RealContext real;
    WatchedTicks ticks;
    AppContext context = real.context(real.serial, ticks);
};
