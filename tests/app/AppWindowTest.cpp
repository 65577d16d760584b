/*
 * Drives the main window and the form inside it through their menus, controls and close calls, and
 * checks what each does to the other. Each test builds a window of its own on the fixture's
 * context, then reads geometry, widget state, rendered pixels or the bytes recorded by the
 * fixture's serial object. Menus and tool windows are found by their position or visible Chinese
 * text, so rewording or reordering an entry breaks these tests.
 */
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>

#include "AppFixture.h"
#include "app/AppWindow.h"

namespace {
// Keeps the order of the actions, so comparing the result checks sequence as well as wording; a
// separator would show up as an empty string.
QStringList Texts(const QList<QAction*>& actions) {
    QStringList texts;
    for (const QAction* action : actions) texts << action->text();
    return texts;
}
}  // namespace

class WindowWithMenus : public AppFixture {
  protected:
    // Set before a test body runs, so each window built by showWindow() starts with ports 1 and 2
    // openable.
    WindowWithMenus() { serial.openable = {1, 2}; }
    std::unique_ptr<AppWindow> showWindow() {
        auto window = std::make_unique<AppWindow>(context);
        window->show();
        return window;
    }
};

TEST_F(WindowWithMenus, TheFormKeepsItsClientAreaUnderTheMenuBar) {
    auto window = showWindow();
    frmMain& form = window->form();
    // The height depends on style and font, so it is measured and added to the expected positions:
    // with a bar 22 high the form starts at y 22 and the window is 715 high.
    const int menu = window->menuBar()->height();
    ASSERT_GT(menu, 0);
    EXPECT_EQ(form.geometry(), QRect(0, menu, 685, 693));
    EXPECT_EQ(window->size(), QSize(685, 693 + menu));
    // Equal minimum and maximum sizes mean the user cannot resize the window.
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    EXPECT_EQ(window->windowTitle(), form.windowTitle());
    EXPECT_FALSE(window->windowIcon().isNull());
    const Qt::WindowFlags flags = window->windowFlags();
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_EQ(form::control<QWidget>(&form, "Frame1")->mapTo(window.get(), QPoint(0, 0)),
              QPoint(16, 56 + menu))
        << "every control where it was, below the menu bar";

    const QList<QAction*> menus = window->menuBar()->actions();
    // Stops the test on a mismatch, since the lines below index both menus.
    ASSERT_EQ(Texts(menus), (QStringList{"工具", "帮助"}));
    EXPECT_EQ(Texts(menus[0]->menu()->actions()),
              (QStringList{"连续读取与趋势…", "总线扫描…", "保存模块配置…", "应用模块配置…", "标定助手…"}));
    EXPECT_EQ(Texts(menus[1]->menu()->actions()), (QStringList{"使用说明", "关于", "语言 / Language"}));
}

TEST_F(WindowWithMenus, ClosingTheWindowClosesTheFormAndTheFormTakesTheWindowWithIt) {
    auto window = showWindow();
    // Counted rather than flagged, because window and form close each other and a second unload
    // must fail the test.
    int unloaded = 0;
    Connection c = window->form().Unloaded.subscribe([&] { ++unloaded; });
    window->close();
    EXPECT_EQ(unloaded, 1);
    EXPECT_FALSE(window->isVisible());

    auto other = showWindow();
    other->form().close();
    EXPECT_FALSE(other->isVisible()) << "the form closed by itself";
}

TEST_F(WindowWithMenus, TheToolsWaitWhileTheAutomaticSearchRuns) {
    auto window = showWindow();
    QMenu* tools = window->menuBar()->actions()[0]->menu();
    // Qt emits this just before a menu opens; emitting it by hand runs the connected slots without
    // a popup.
    emit tools->aboutToShow();
    for (const QAction* action : tools->actions())
        EXPECT_TRUE(action->isEnabled()) << action->text().toStdString();

    click(&window->form(), "Command1");
    // Without a running search the checks below would only see the idle state again.
    ASSERT_TRUE(window->form().Searching());
    emit tools->aboutToShow();
    for (const QAction* action : tools->actions())
        EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
    for (const QAction* action : window->menuBar()->actions()[1]->menu()->actions())
        EXPECT_TRUE(action->isEnabled()) << "help is always at hand";
}

// The form draws under the menu bar exactly as it draws alone; the rendering is kept for a look by eye.
TEST_F(WindowWithMenus, DrawsTheFormUnchangedBelowTheMenuBar) {
    auto window = showWindow();
    QCoreApplication::processEvents();
    // Both images get the same format because QImage equality also compares formats.
    const QImage whole = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage form = window->form().grab().toImage().convertToFormat(QImage::Format_RGB32);
    const int menu = window->menuBar()->height();
    // Checked before copy(), which pads areas outside the image instead of failing.
    ASSERT_EQ(whole.size(), QSize(685, 693 + menu));
    EXPECT_EQ(whole.copy(0, menu, 685, 693), form);

    const QString dir = qEnvironmentVariable("TMX_BINARY_DIR");
    if (dir.isEmpty()) return;
    ASSERT_TRUE(QDir().mkpath(dir + "/screenshots"));
    EXPECT_TRUE(whole.save(dir + "/screenshots/window.png"));
}

// Without a port open by "打开", the tools say so and nothing goes out.
TEST_F(WindowWithMenus, ToolsWithoutAnOpenPortSaySoAndSendNothing) {
    auto window = showWindow();
    const struct {
        QString entry;
        const char* button;  // that would send
        const char* said;    // the label that says why not
    } tools[] = {
        {"连续读取与趋势…", "start", "state"},
        {"总线扫描…", "start", "status"},
        {"保存模块配置…", "read", "status"},
    };
    QList<QAction*> entries = window->menuBar()->actions()[0]->menu()->actions();
    for (const auto& tool : tools) {
        SCOPED_TRACE(tool.entry.toStdString());
        const auto action = std::find_if(entries.begin(), entries.end(),
                                         [&](const QAction* a) { return a->text() == tool.entry; });
        ASSERT_NE(action, entries.end());
        (*action)->trigger();
        QWidget* toolWindow = nullptr;  // titled as its entry
        // The entry "总线扫描…" must open a visible window titled "总线扫描"; the title is built on a copy
        // because remove() edits in place.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowTitle() == QString(tool.entry).remove("…")) toolWindow = w;
        ASSERT_NE(toolWindow, nullptr);
        auto* button = toolWindow->findChild<QPushButton*>(tool.button);
        ASSERT_NE(button, nullptr);
        button->click();
        auto* label = toolWindow->findChild<QLabel*>(tool.said);
        ASSERT_NE(label, nullptr);
        EXPECT_TRUE(label->text().contains("串口未打开")) << label->text().toStdString();
    }
    // Checked after the loop, so a single byte sent by any of the three tools fails the test.
    EXPECT_TRUE(serial.written.empty());
}
