#include "app/WindowTools.h"

#include <QCoreApplication>
#include <QPixmapCache>
#include <QTimer>
#include <QWindow>
#include <cstdint>  // before the test for glibc: it defines __GLIBC__
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "app/frmMain.h"
#include "module/ValueCoding.h"
#include "tools/AboutBox.h"
#include "tools/CalibrationDialog.h"
#include "tools/HelpWindow.h"
#include "tools/ProfileDialogs.h"
#include "tools/ScanDialog.h"
#include "tools/TrendWindow.h"

namespace {
// The panels' boxes of what a module is and how it talks: the station address, the identifier, then the
// rate, stop bits and parity it was read at.
const char* const IdentityBoxes[] = {"fhGPRSaddr", "random_ID"};
const char* const LineSettingLists[] = {"bt", "usart_stop", "usart_PS"};

// Returns the heap's free pages to the system: glibc keeps what a closed window's widgets freed.
void ReturnFreedHeap() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}
}  // namespace

WindowTools::WindowTools(frmMain& form, AppContext& context, QWidget* owner)
    : form_(form),
      owner_(owner),
      line_(form.line(), lineWindow()),
      poller_(form.line(), context.makeTimer(), pollerWindow()) {}

WindowTools::~WindowTools() {
    line_.close();
    about_.reset();
    help_.reset();
    calibration_.reset();
    applyProfile_.reset();
    saveProfile_.reset();
    scan_.reset();
    trend_.reset();
}

tools::WindowLine::Window WindowTools::lineWindow() {
    return {
        .unavailable = [this] { return form_.ToolsUnavailable(); },
        .portName = [this] { return form_.PortName(); },
        .deviceName = [this] { return form_.DeviceName(); },
        .address = [this] { return address(); },
        .setLine =
            [this](const client::LineSettings& line) {
                if (!form_.SetPortLine(line)) return false;
                form_.line().lend(line != address().line);  // the panels wait while the port is lent
                return true;
            },
        .use = [this](const commission::Address& at) { use(at); },
    };
}

tools::TrendPoller::Window WindowTools::pollerWindow() {
    return {
        .unavailable = [this] { return form_.ToolsUnavailable(); },
        .module = [this]() -> std::optional<tools::TrendModule> {
            const auto station = ValueCoding::StationOf(form_.view().text("Slaveaddr"));
            if (!station) return std::nullopt;
            return tools::TrendModule{form_.PortName(), *station, address().line};
        },
        .showOnPanels = [this](const modbus::Request& request,
                               const ByteArray& reply) { form_.ShowOnPanels(request, reply); },
        .monitor = [this](const std::string& text) { form_.AppendMonitor(text); },
        .wallTime = [] { return std::chrono::system_clock::now(); },
    };
}

// The port panel's line settings and the station in Slaveaddr (1 when it holds no station).
commission::Address WindowTools::address() const {
    return {form_.PanelLine(), ValueCoding::StationOf(form_.view().text("Slaveaddr")).value_or(1)};
}

void WindowTools::use(const commission::Address& at) {
    if (!form_.UseLine(at.line)) {
        form_.AppendMonitor(QCoreApplication::translate("WindowTools", "无法使用 %1: 串口不支持该设置")
                                .arg(QString::fromStdString(client::Describe(at.line)))
                                .toStdString());
        return;
    }
    form_.line().lend(false);
    form_.view().setText("Slaveaddr", std::to_string(at.station));
    forgetModule();
}

// After the window turned to another module, or the module to other settings, the panels' boxes of its
// identity and line settings showed the one before: they are cleared, to be read again.
void WindowTools::forgetModule() {
    FormView& view = form_.view();
    for (const char* box : IdentityBoxes) view.setText(box, "");
    for (const char* list : LineSettingLists) view.setListIndex(list, -1);
}

// A window that closes is let go once its closing is over (a dialog that closes while its task runs
// closes only once the task has returned), and so are the style's pixmaps drawn for it and the heap it
// freed.
template <class W, class... Args>
void WindowTools::show(std::unique_ptr<W>& window, Args&&... args) {
    if (!window) {
        window = std::make_unique<W>(std::forward<Args>(args)...);
        window->setWindowFlag(Qt::Window);
        window->winId();
        window->windowHandle()->setTransientParent(owner_->windowHandle());
        QObject::connect(window->windowHandle(), &QWindow::visibleChanged, &windowsClosed_,
                         [this, &window](bool visible) {
                             if (visible) return;
                             QTimer::singleShot(0, &windowsClosed_, [&window] {
                                 if (window && !window->isVisible()) window.reset();
                                 QPixmapCache::clear();
                                 ReturnFreedHeap();
                             });
                         });
    }
    window->show();
    window->raise();
    window->activateWindow();
}

void WindowTools::openTrend() { show(trend_, poller_); }
void WindowTools::openScan() { show(scan_, line_); }
void WindowTools::openSaveProfile() { show(saveProfile_, line_); }
void WindowTools::openApplyProfile() { show(applyProfile_, line_); }
void WindowTools::openCalibration() { show(calibration_, line_); }
void WindowTools::openHelp() { show(help_); }
void WindowTools::openAbout() { show(about_); }
