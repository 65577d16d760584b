// The main window on the running program's own pieces (QSerialPort, QTimer, the millisecond tick
// counter), with its serial ports named explicitly, a settings store of its own and message boxes that
// are only recorded, so that nothing waits for a user.
#pragma once
#include <QStringList>
#include <memory>
#include <string>
#include <vector>

#include "app/AppContext.h"
#include "app/SettingsStore.h"
#include "app/frmMain.h"
#include "platform/QtPlatform.h"
#include "platform/QtWindowTimer.h"
#include "serial/PortMap.h"
#include "serial/QtSerialLibrary.h"

class RecordedMessages final : public Messenger {
  public:
    void show(const Message& message) override { shown.push_back(message); }
    std::vector<Message> shown;
};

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
        : ports(std::move(named), found), serial(ports) {
        settings.qsettings().clear();
    }
    ~BenchRig() {
        settings.qsettings().clear();
        settings.qsettings().sync();
    }

    // Every window timer made for the window, in the order it asked for them.
    std::vector<QtWindowTimer*> timers;

    PortMap ports;
    QtSerialLibrary serial;
    WatchedTicks ticks;
    QtEventLoop loop;
    RecordedMessages messages;
    SettingsStore settings{QStringLiteral("tmx810-bench")};
    AppContext context{.serial = serial,
                       .portDevice = [this](int n) { return ports.device(n); },
                       .ticks = ticks,
                       .loop = loop,
                       .messenger = messages,
                       .makeTimer =
                           [this] {
                               auto timer = std::make_unique<QtWindowTimer>();
                               timers.push_back(timer.get());
                               return timer;
                           },
                       .settings = settings};

    // The window's polling timer: the one the port object set to 50 ms.
    QtWindowTimer& pollTimer() const {
        for (QtWindowTimer* timer : timers)
            if (timer->interval() == 50) return *timer;
        throw std::logic_error("no polling timer");
    }
};
