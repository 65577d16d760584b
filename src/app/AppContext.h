// What the windows take from outside: the running program passes the real serial library, clock, timers
// and message boxes (main.cpp), tests pass the fakes.
#pragma once
#include <QString>
#include <functional>
#include <memory>

#include "app/QtTranslation.h"
#include "platform/EventLoop.h"
#include "platform/Messenger.h"
#include "platform/TickCounter.h"
#include "platform/WindowTimer.h"
#include "serial/SerialLibrary.h"

class PortMap;
class SettingsStore;

struct AppContext {
    SerialLibrary& serial;
    // The device behind port n, shown as the tooltip of its port list entry.
    std::function<QString(int)> portDevice;
    TickCounter& ticks;
    // Lets pending events run in the middle of a search probe.
    EventLoop& loop;
    Messenger& messenger;
    std::function<std::unique_ptr<WindowTimer>()> makeTimer;
    SettingsStore& settings;
    // The numbering of the ports, listed again at load and before a search; its [Ports] entries that
    // cannot be used and its named devices that are absent are said at load. Null: the ports are fixed.
    PortMap* ports = nullptr;
    // Puts the port in the kernel's RS-485 mode at its next open, or takes it out. Null: no such mode.
    std::function<void(bool)> useRs485 = nullptr;
    // The language of this run, whose translation is installed.
    Language language = Language::Chinese;
};
