// The windows' context on the running program's own pieces (QSerialPort and network ports under the serial
// library, the millisecond tick counter, QTimer window timers, Qt's event loop), with the serial ports named
// explicitly, message boxes that are only recorded, so that nothing waits for a user, and a settings
// store that is emptied when the context is made and when it goes away.
#pragma once
#include <QString>
#include <QStringList>
#include <vector>

#include "app/AppContext.h"
#include "app/SettingsStore.h"
#include "platform/QtPlatform.h"
#include "platform/QtWindowTimer.h"
#include "serial/NetworkPortLibrary.h"
#include "serial/PortMap.h"
#include "serial/QtSerialLibrary.h"
#include "support/RecordingMessenger.h"

class RealContext {
  public:
    // named: port number -> device; found: the devices taken as the system's own; settingsName: the
    // application name of the settings store.
    explicit RealContext(PortMap::Named named = {}, const QStringList& found = {},
                         const QString& settingsName = SettingsStore::defaultApplicationName());
    ~RealContext();
    RealContext(const RealContext&) = delete;
    RealContext& operator=(const RealContext&) = delete;

    // The context on these pieces; a rig may put a serial library or a tick counter of its own in front.
    AppContext context() { return context(serial, ticks); }
    AppContext context(SerialLibrary& serialLibrary, TickCounter& tickCounter);

    PortMap ports;
    QtSerialLibrary devices{ports};
    NetworkPortLibrary serial{ports, devices};  // as the program has it: network entries of [Ports] too
    QtTickCounter ticks;
    QtEventLoop loop;
    RecordingMessenger messenger;
    SettingsStore settings;
    // Every window timer made for the windows, in the order they asked for them.
    std::vector<QtWindowTimer*> timers;
};
