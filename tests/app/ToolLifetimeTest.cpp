// The main window closed while a tool works on its line: a scan, a calibration and an apply with a
// worker thread waiting for its request, and a trend with its poll on the line. The window closes at
// once, without serving events while its tools end, and leaves nothing behind that runs. The suite also
// runs under ThreadSanitizer (scripts/test).
#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include "AppFixture.h"
#include "app/AppWindow.h"
#include "app/WindowTools.h"
#include "commission/Profile.h"
#include "tools/DialogTesting.h"
#include "tools/ProfileDialogs.h"

namespace {
struct Tool {
    const char* name;
    const char* entry;  // in the 工具 menu
    // Brings the tool's window, open in front of the main window, to where it has a request on the line.
    std::function<void(QWidget* window, const QString& profile)> start;
    friend void PrintTo(const Tool& t, std::ostream* os) { *os << t.name; }
};

void Clicks(QWidget* window, std::initializer_list<const char*> buttons) {
    for (const char* button : buttons) click(window, button);
}

const Tool Tools[] = {
    {"scan", "总线扫描…", [](QWidget* w, const QString&) { Clicks(w, {"start"}); }},
    {"calibration", "标定助手…",
     [](QWidget* w, const QString&) {
         Clicks(w, {"next", "next", "start"});
     }},
    {"apply", "应用模块配置…",
     [](QWidget* w, const QString& profile) {
         static_cast<tools::ApplyProfileDialog*>(w)->load(profile);
         Clicks(w, {"apply"});
     }},
    {"trend", "连续读取与趋势…", [](QWidget* w, const QString&) { Clicks(w, {"start"}); }},
};
}  // namespace

class ClosedDuringATool : public AppFixture, public ::testing::WithParamInterface<Tool> {
  protected:
    ClosedDuringATool() {
        serial.openable = {1};
        QFile file(profile);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        commission::Profile p;
        p.types[0] = 1;
        file.write(QByteArray::fromStdString(commission::ProfileText(p)));
        window = std::make_unique<AppWindow>(context);
    }

    void openTool(const QString& entry) {
        for (QAction* menu : window->menuBar()->actions())
            for (QAction* action : menu->menu()->actions())
                if (action->text() == entry) return action->trigger();
        ADD_FAILURE() << "no menu entry " << entry.toStdString();
    }
    // The tool's window: the one top-level window in front of the main window.
    QWidget* toolWindow() const {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w != window.get()) return w;
        return nullptr;
    }

    QTemporaryDir dir;
    QString profile = dir.filePath("module.ini");
    std::unique_ptr<AppWindow> window;
};

TEST_P(ClosedDuringATool, TheWindowClosesAtOnceAndNothingOfTheToolRunsOn) {
    const Tool& tool = GetParam();
    window->show();
    frmMain& form = window->form();
    form.view().setListIndex("ComboPort", 0);
    click(&form, "cmdOpenPort");
    form.view().setText("Slaveaddr", "1");
    ASSERT_TRUE(form.oComm().PortOpen());
    serial.clearRecord();

    openTool(tool.entry);
    QWidget* tw = toolWindow();
    ASSERT_NE(tw, nullptr);
    tool.start(tw, profile);
    // No fake time passes: the request stays on the line, its reply never comes.
    ASSERT_TRUE(eventually([&] { return !serial.written.empty(); })) << "no request on the line";
    ASSERT_EQ(form.line().pending(), 1u);

    bool served = false;
    QTimer::singleShot(0, [&] { served = true; });
    {
        Watchdog deadlock(std::chrono::seconds(60));
        window->close();
    }
    EXPECT_FALSE(served) << "no event loop ran while the tools ended";
    EXPECT_EQ(window->tools(), nullptr);
    EXPECT_EQ(toolWindow(), nullptr);
    EXPECT_FALSE(window->isVisible());
    const std::size_t written = serial.written.size();
    clock.advance(10000);
    QCoreApplication::processEvents();
    EXPECT_TRUE(served);
    EXPECT_EQ(serial.written.size(), written) << "nothing more went out";
    window.reset();
}

INSTANTIATE_TEST_SUITE_P(Tools, ClosedDuringATool, ::testing::ValuesIn(Tools),
                         [](const auto& info) { return std::string(info.param.name); });

// A tool window that is closed is let go, and opened again it starts anew.
TEST_F(ClosedDuringATool, AToolWindowClosedIsLetGoAndOpensAgainAnew) {
    window->show();
    for (const Tool& tool : Tools) {
        SCOPED_TRACE(tool.name);
        openTool(tool.entry);
        QWidget* tw = toolWindow();
        ASSERT_NE(tw, nullptr);
        EXPECT_EQ(tw->parent(), nullptr) << "the tools are its one owner";
        ASSERT_NE(tw->windowHandle(), nullptr);
        EXPECT_EQ(tw->windowHandle()->transientParent(), window->windowHandle()) << "in front of the window";
        QPointer<QWidget> closed = tw;
        tw->close();
        ASSERT_TRUE(eventually([&] { return closed.isNull(); }));
        openTool(tool.entry);
        ASSERT_NE(toolWindow(), nullptr);
        toolWindow()->close();
    }
}
