// tmx810-config: the TMX-810 configuration and diagnostic tool.
#include <QApplication>
#include <cstdio>
#include <optional>
#include <string_view>

#include "BuildSettings.h"
#include "app/Program.h"
#include "app/QtMessenger.h"
#include "app/QtTranslation.h"
#include "app/SettingsStore.h"
#include "app/frmMain.h"
#include "platform/QtPlatform.h"
#include "platform/QtWindowTimer.h"
#include "serial/NetworkPortLibrary.h"
#include "serial/PortMap.h"
#include "serial/QtSerialLibrary.h"

namespace {

constexpr const char* Help =
    "Usage: tmx810-config [OPTION] [QT-OPTION]...\n"
    "The TMX-810 thermocouple transmitter's configuration and diagnostic tool: a window.\n"
    "\n"
    "  -h, --help     print this help and exit\n"
    "  -v, --version  print the version and exit\n"
    "  --lang zh|en   the window's language for this run: Chinese (the default) or English;\n"
    "                 帮助 > 语言 / Language remembers one for every start\n"
    "\n"
    "Any other argument goes to Qt, e.g. -platform offscreen.\n"
    "On Linux the settings are in ~/.config/tmx810-config/tmx810-config.conf; its section [Ports]\n"
    "names devices as ports (COM3=/dev/ttyUSB0); in [Config], Echo=auto|on|off treats an RS-485\n"
    "adapter's echo and RS485=on puts the port in the kernel's RS-485 mode.\n"
    "The command line: tmx810ctl --help.\n";

// --help and --version are answered before Qt starts, so that they need no display. Only these exact
// words are taken: every other argument, Qt's own options included, is left to QApplication.
std::optional<int> AnswerInfoOption(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        if (word == "--lang") ++i;  // its value is no option
        if (word == "--version" || word == "-v") {
            std::printf("tmx810-config %s\n", build::Version);
            return 0;
        }
        if (word == "--help" || word == "-h") {
            std::fputs(Help, stdout);
            return 0;
        }
    }
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    if (const auto code = AnswerInfoOption(argc, argv)) return *code;
    const LanguageOption lang = TakeLanguageOption(argc, argv);
    if (lang.unknown) {
        std::fprintf(stderr, "tmx810-config: --lang: zh or en, not '%s'\n", lang.unknown->c_str());
        return 1;
    }
    QApplication app(argc, argv);
    // A splash is no primary window to Qt; the program decides itself when its last window has closed.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(frmMain::Icon());

    SettingsStore settings;
    // Before any window: the windows take their texts when they are built.
    const Translation translation(lang.language.value_or(StoredLanguage(settings)));
    // Lists no device yet: the main window's load does, once the splash is on screen.
    PortMap ports = PortMap::fromSystem(settings.qsettings());
    QtSerialLibrary devices(ports);
    NetworkPortLibrary serial(ports, devices);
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
                       .ports = &ports,
                       .useRs485 = [&devices](bool on) { devices.setRs485(on); },
                       .language = translation.language()};

    Program program(context, [] { QCoreApplication::quit(); });
    program.Main();
    return QApplication::exec();
}
