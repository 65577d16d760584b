/*
 * Hands out contexts whose callbacks capture this object, so it must outlive each context made
 * from it.
 */
#include "support/RealContext.h"

#include <memory>

RealContext::RealContext(PortMap::Named named, const QStringList& found, const QString& settingsName)
    : ports(std::move(named), found), settings(settingsName) {
    settings.qsettings().clear();
}

RealContext::~RealContext() {
    settings.qsettings().clear();
    // QSettings may delay its writing; sync puts the emptied store on disk now.
    settings.qsettings().sync();
}

AppContext RealContext::context(SerialLibrary& serialLibrary, TickCounter& tickCounter) {
    return {.serial = serialLibrary,
            .portDevice = [this](int n) { return ports.device(n); },
            .ticks = tickCounter,
            .loop = loop,
            .messenger = messenger,
            .makeTimer =
                [this] {
                    auto timer = std::make_unique<QtWindowTimer>();
                    // Ownership leaves with the return, so this plain pointer is good only while
                    // the window keeps its timer.
                    timers.push_back(timer.get());
                    return timer;
                },
            .settings = settings,
            .useRs485 = [this](bool on) { devices.setRs485(on); }};
}
