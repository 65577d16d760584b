// tmx810-config: the TMX-810 configuration and diagnostic tool.
#include <QApplication>

#include "app/Program.h"
#include "app/QtMessenger.h"
#include "app/QtTranslation.h"
#include "app/SettingsStore.h"
#include "app/frmMain.h"
#include "platform/QtPlatform.h"
#include "platform/QtWindowTimer.h"
#include "serial/PortMap.h"
#include "serial/QtSerialLibrary.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const auto qtTexts = InstallQtTranslation();
    // A splash is no primary window to Qt; the program decides itself when its last window has closed.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(frmMain::Icon());

    SettingsStore settings;
    // Lists no device yet: the main window's load does, once the splash is on screen.
    PortMap ports = PortMap::fromSystem(settings.qsettings());
    QtSerialLibrary serial(ports);
    QtTickCounter ticks;
    QtEventLoop loop;
    QtMessenger messenger;
    AppContext context{.serial = serial,
                       .portDevice = [&ports](int n) { return ports.device(n); },
                       .ticks = ticks,
                       .loop = loop,
                       .messenger = messenger,
                       .makeTimer = [] { return std::make_unique<QtWindowTimer>(); },
                       .settings = settings,
                       .ports = &ports};

    Program program(context, [] { QCoreApplication::quit(); });
    program.Main();
    return QApplication::exec();
}
