/*
 * Drives the main window by the names of its controls, on fakes for the serial library, the clock,
 * the message boxes and the settings. Most tests set which ports can be opened, load the window
 * with showMain(), choose list entries, press a button and then read the monitor, the enabled
 * states, the library calls or the stored settings. The order matters: the port list is filled at
 * load, so a port that must be listed and then fail is made to fail only afterwards. clearRecord()
 * drops the calls of the load where a test looks at a single press. The settings outlive a window,
 * so a second showMain() plays a restart of the program.
 */
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <set>

#include "AppFixture.h"
#include "BuildSettings.h"
#include "module/PanelLayout.h"
#include "serial/PortMap.h"

namespace {
using Call = FakeSerialLibrary::Call;

// The monitor's text right after load. It ends with a line break, so tests append the expected
// line directly to it.
const std::string InitialMonitor =
    "本软件不支持43000波特率\r\n自动查找功能只能接一个设备\r\n8种热电偶类型可选择，\r\n"
    "正负温测量，温度精确到一位小数点\r\n";

std::vector<std::string> entries(const FormView& view, const std::string& list) {
    std::vector<std::string> out;
    for (int i = 0; i < view.listCount(list); ++i) out.push_back(view.listItem(list, i));
    return out;
}

// A text that is not in the list gives the number of entries, one past the last position, and not
// -1.
int indexOf(const FormView& view, const std::string& list, const std::string& text) {
    const auto all = entries(view, list);
    return static_cast<int>(std::find(all.begin(), all.end(), text) - all.begin());
}

// The enabled states that the port panel's state table lists.
struct Panel {
    // lineSettings stands for the three lists Combt, StopBit and Parity together. The tests fill
    // the fields by position, so their order is part of each expected value: {true, true, false,
    // true, true} is the panel with the port closed.
    bool comboPort, openButton, closeButton, lineSettings, command1;
    // Defaulted, so a field added above is compared without a change here.
    bool operator==(const Panel&) const = default;
};
// Asks for all on and all off separately, because a mixture is neither. A mixture fails the check
// here and is then returned as lists off, so the failure names the cause before the comparison of
// the panels does.
Panel panelOf(const FormView& v) {
    const bool lines = v.isEnabled("Combt") && v.isEnabled("StopBit") && v.isEnabled("Parity");
    const bool linesOff = !v.isEnabled("Combt") && !v.isEnabled("StopBit") && !v.isEnabled("Parity");
    EXPECT_TRUE(lines || linesOff) << "the three line-setting lists change together";
    return {v.isEnabled("ComboPort"), v.isEnabled("cmdOpenPort"), v.isEnabled("cmdClosePort"), lines,
            v.isEnabled("Command1")};
}
// The test framework finds this by the namespace of Panel, so it has to stay beside the type; a
// failed comparison then prints the states by name.
void PrintTo(const Panel& p, std::ostream* os) {
    *os << "{ComboPort " << p.comboPort << ", 打开 " << p.openButton << ", 关闭 " << p.closeButton
        << ", lists " << p.lineSettings << ", Command1 " << p.command1 << "}";
}
}  // namespace

class MainWindow : public AppFixture {};

// With nothing stored, no port is chosen although three are found, while the rate falls back to
// the first entry, 300.
TEST_F(MainWindow, FirstStartListsThePortsWithTheirDevicesAndSelectsNone) {
    serial.openable = {1, 3, 7};
    auto w = showMain();
    const FormView& v = w->view();

    EXPECT_EQ(entries(v, "ComboPort"), (std::vector<std::string>{"COM1", "COM3", "COM7"}));
    auto* ports = form::control<QComboBox>(w.get(), "ComboPort");
    // Index 1 is the second entry, COM3: the tooltip must follow the port number and not the
    // position in the list.
    EXPECT_EQ(ports->itemData(1, Qt::ToolTipRole).toString(), "/dev/ttyFAKE3");
    EXPECT_EQ(v.listIndex("ComboPort"), -1);
    EXPECT_EQ(v.text("Combt"), "300");
    EXPECT_EQ(v.text("StopBit"), "1");
    EXPECT_EQ(v.text("Parity"), "None");
    EXPECT_TRUE(messenger.shown.empty());
    EXPECT_TRUE(serial.open.empty()) << "the scan closes every port it tried";
    // One try for each number from COM1 to COM100, whether or not the port answers.
    EXPECT_EQ(serial.callsNamed("sio_open").size(), 100u);
    EXPECT_TRUE(w->AllowMonitor());
    EXPECT_FALSE(w->Timer1().enabled());
    EXPECT_EQ(w->Timer1().interval(), 300);
}

// The port is stored as its position in the list counted from 1, not as its number, and the rate
// as an index counted from 0. Of COM2, COM4, COM5 and COM9, index 2 is COM5 and is stored as "3";
// 9600 is at index 5 and is stored as "5". The same ports are found by the second window, so
// position 3 is COM5 again.
TEST_F(MainWindow, RemembersTheThirdPortAndItsBaudRateAcrossTwoLifetimes) {
    serial.openable = {2, 4, 5, 9};
    {
        auto w = showMain();
        w->view().setListIndex("ComboPort", 2);
        w->view().setListIndex("Combt", indexOf(w->view(), "Combt", "9600"));
        click(w.get(), "cmdOpenPort");
        EXPECT_EQ(serial.open, std::set<int>{5});
        w->close();
        EXPECT_TRUE(serial.open.empty());
    }
    EXPECT_EQ(stored("ComPort"), "3");
    EXPECT_EQ(stored("Baudrate"), "5");

    auto w = showMain();
    EXPECT_EQ(w->view().text("ComboPort"), "COM5");
    EXPECT_EQ(w->view().text("Combt"), "9600");
}

// The number must be taken whole from the list entry: COM12 opens port 12, not 1 or 2, and COM100
// covers three digits. The record is cleared after the load, whose scan has tried these ports too,
// so exactly one open is expected.
TEST_F(MainWindow, APortNumberedTenOrHigherOpensThatVeryPort) {
    serial.openable = {1, 12, 100};
    for (int position : {1, 2}) {
        auto w = showMain();
        w->view().setListIndex("ComboPort", position);
        const int port = position == 1 ? 12 : 100;
        SCOPED_TRACE(w->view().text("ComboPort"));
        serial.clearRecord();
        click(w.get(), "cmdOpenPort");
        EXPECT_EQ(serial.callsNamed("sio_open"), (std::vector<Call>{{"sio_open", {port}}}));
        EXPECT_TRUE(w->oComm().PortOpen());
        EXPECT_EQ(w->oComm().PortNumber(), port);
        w->close();
    }
}

// The rate, stop bits and parity reach the library in one sio_ioctl call, whose second argument is
// the rate's code. The size is asserted before the call is indexed.
TEST_F(MainWindow, OpenPassesTheChosenRateStopBitsAndParity) {
    serial.openable = {3};
    auto w = showMain();
    FormView& v = w->view();
    v.setListIndex("ComboPort", 0);
    v.setListIndex("Combt", indexOf(v, "Combt", "115200"));
    v.setListIndex("StopBit", 1);
    v.setListIndex("Parity", 2);
    click(w.get(), "cmdOpenPort");
    ASSERT_TRUE(w->oComm().PortOpen());
    EXPECT_EQ(w->oComm().StopBitsCode(), LineMode::StopBits2);
    EXPECT_EQ(w->oComm().ParityCode(), LineMode::ParityEven);
    const auto ioctl = serial.callsNamed("sio_ioctl");
    ASSERT_EQ(ioctl.size(), 1u);
    EXPECT_EQ(ioctl[0].args[1], w->oComm().BaudCode());
    EXPECT_EQ(stored("Baudrate"), "11");
}

// Position 5 does not exist among three ports, so nothing is selected instead of the last or first
// port. The rate is restored all the same: index 7 is 38400.
TEST_F(MainWindow, AStoredPositionBeyondThePortsFoundSelectsNoPort) {
    serial.openable = {1, 2, 3};
    store("ComPort", "5");
    store("Baudrate", "7");
    auto w = showMain();
    EXPECT_EQ(w->view().listIndex("ComboPort"), -1);
    EXPECT_EQ(w->view().text("Combt"), "38400");
}

// Silent means without a message box; the monitor still gets its line. The rate is turned down
// before the library is asked to open anything, yet the port and the rate are stored, so a choice
// is remembered even when the open fails.
TEST_F(MainWindow, RatesMissingFromThePortTableOpenNothingSilently) {
    serial.openable = {3};
    for (const char* rate : {"43000", "56000"}) {
        SCOPED_TRACE(rate);
        auto w = showMain();
        FormView& v = w->view();
        v.setListIndex("ComboPort", 0);
        v.setListIndex("Combt", indexOf(v, "Combt", rate));
        serial.clearRecord();
        click(w.get(), "cmdOpenPort");

        EXPECT_TRUE(serial.callsNamed("sio_open").empty());
        EXPECT_FALSE(w->oComm().PortOpen());
        EXPECT_TRUE(messenger.shown.empty());
        EXPECT_EQ(panelOf(v), (Panel{true, true, false, true, true}));
        EXPECT_EQ(w->MonitorText(), InitialMonitor + "打开失败: COM3 (/dev/ttyFAKE3): 不支持该波特率\r\n");
        EXPECT_EQ(stored("ComPort"), "1");
        EXPECT_EQ(stored("Baudrate"), QString::number(v.listIndex("Combt")));
        w->close();
    }
}

// Each row loads a new window, runs its steps in order and compares the whole panel.
TEST_F(MainWindow, PortPanelFollowsItsStateTable) {
    using Step = std::function<void(frmMain&, FakeSerialLibrary&)>;
    // Chooses the first entry, COM6, before pressing, since 打开 without a choice opens nothing.
    const Step open = [](frmMain& w, FakeSerialLibrary&) {
        w.view().setListIndex("ComboPort", 0);
        click(&w, "cmdOpenPort");
    };
    const struct {
        const char* situation;
        std::vector<Step> steps;
        Panel expected;
    } rows[] = {
        {"after load", {}, {true, true, false, true, true}},
        {"after 打开, port opened", {open}, {false, false, true, false, false}},
        // A failed open leaves the panel as after load, so that another rate can be chosen.
        {"after 打开, open failed",
         {[](frmMain&, FakeSerialLibrary& s) { s.openable.clear(); }, open},
         {true, true, false, true, true}},
        {"after 关闭",
         {open, [](frmMain& w, FakeSerialLibrary&) { click(&w, "cmdClosePort"); }},
         {true, true, false, true, true}},
        {"打开 with no port selected",
         {[](frmMain& w, FakeSerialLibrary&) { click(&w, "cmdOpenPort"); }},
         {true, true, false, true, true}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.situation);
        // Both resets keep the rows independent. An earlier row stores position 1, which would
        // preselect COM6 and make the row without a selected port open it; another row empties the
        // openable ports.
        settings.qsettings().clear();
        serial.openable = {6};
        auto w = showMain();
        for (const Step& step : row.steps) step(*w, serial);
        EXPECT_EQ(panelOf(w->view()), row.expected);
        // 关闭 is enabled exactly when the port is open, so the expected panel also gives the
        // expected state of the port.
        EXPECT_EQ(w->oComm().PortOpen(), row.expected.closeButton);
        w->close();
    }
}

// Unlike an open that fails for its rate, a press without a selected port stores nothing. Both
// keys stay absent, so an earlier choice would not be overwritten either.
TEST_F(MainWindow, OpenWithNoPortSelectedOpensAndWritesNothingAndSaysSo) {
    serial.openable = {1, 2};
    auto w = showMain();
    serial.clearRecord();
    click(w.get(), "cmdOpenPort");
    EXPECT_TRUE(serial.calls.empty());
    EXPECT_EQ(stored("ComPort"), "absent");
    EXPECT_EQ(stored("Baudrate"), "absent");
    EXPECT_EQ(w->MonitorText(), InitialMonitor + "打开失败: 未选择串口\r\n");
    EXPECT_TRUE(messenger.shown.empty());
}

// CLR leaves a single space, not an empty text, and the next line follows that space directly.
// Appending puts a line break after the text and none before it; breaks inside the text are kept.
TEST_F(MainWindow, MonitorStartsWithItsFourLinesAndClrLeavesASpaceBeforeTheNextLine) {
    auto w = showMain();
    EXPECT_EQ(w->MonitorText(), InitialMonitor);
    w->AppendMonitor("发送: 01 03 00 28 00 01 04 02");
    EXPECT_EQ(w->MonitorText(), InitialMonitor + "发送: 01 03 00 28 00 01 04 02\r\n");

    click(w.get(), "Command23");
    EXPECT_EQ(w->MonitorText(), " ");
    w->AppendMonitor("发送: 01 03 00 28 00 01 04 02");
    w->AppendMonitor("收到: \r\n    00 03 0A");
    EXPECT_EQ(w->MonitorText(), " 发送: 01 03 00 28 00 01 04 02\r\n收到: \r\n    00 03 0A\r\n");
    EXPECT_TRUE(form::control<QPlainTextEdit>(w.get(), "txtMonitor")->textCursor().atEnd());
}

TEST_F(MainWindow, WhatTheUserTypesInTheMonitorStaysPartOfIt) {
    auto w = showMain();
    auto* monitor = form::control<QPlainTextEdit>(w.get(), "txtMonitor");
    EXPECT_FALSE(monitor->isReadOnly());
    click(w.get(), "Command23");
    // Inserted text goes in at the caret, so the caret is put at the end first. The line appended
    // afterwards joins the typed text, as no break is added in front of it.
    monitor->moveCursor(QTextCursor::End);
    monitor->insertPlainText("note");
    w->AppendMonitor("发送: 01");
    EXPECT_EQ(w->MonitorText(), " note发送: 01\r\n");
}

// The monitor takes appended lines in at the next turn of the event loop; nothing the user does may come
// before them, and the box itself holds them, with the caret and the view at their end, after that turn.
TEST_F(MainWindow, LinesAppendedBeforeTheEventLoopTurnsAreInTheBoxAndInViewAfterIt) {
    auto w = showMain();
    auto* monitor = form::control<QPlainTextEdit>(w.get(), "txtMonitor");
    // Puts the caret away from the end, so that finding it there later is the work of the appended
    // lines and not its old position.
    monitor->moveCursor(QTextCursor::Start);
    // The box's own queued work done first, some of it queued while the first turn runs.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    for (int i = 0; i < 50; ++i) w->AppendMonitor("发送: \r\n01 03 00 28 00 08 C4 04");
    // Only the calls queued to the loop, no event of the box's own: the lines need no user to come in.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    // Read from the box itself and not through MonitorText(), because the point is what the box
    // holds after that one turn. The box separates lines with a single line feed, hence the
    // different breaks in the expected text.
    const QString text = monitor->toPlainText();
    EXPECT_EQ(text.count(QStringLiteral("发送: \n01 03 00 28 00 08 C4 04\n")), 50);
    EXPECT_TRUE(text.endsWith(QStringLiteral("C4 04\n")));
    EXPECT_TRUE(monitor->textCursor().atEnd());
    QScrollBar* bar = monitor->verticalScrollBar();
    // Needed for the next check to mean anything: with too little text to scroll, value and
    // maximum would both be 0 and equal. Fifty entries of two lines each are far more than the box
    // shows at once.
    EXPECT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());
}

// A line still waiting has to enter the box before a key or a clear takes effect. Otherwise "ok"
// would stand before 发送: 01, and a cleared line would turn up again at the next turn of the loop.
TEST_F(MainWindow, WhatTheUserTypesOrClearsRightAfterAnAppendComesAfterIt) {
    auto w = showMain();
    auto* monitor = form::control<QPlainTextEdit>(w.get(), "txtMonitor");
    click(w.get(), "Command23");
    w->AppendMonitor("发送: 01");
    QTest::keyClicks(monitor, "ok");
    w->AppendMonitor("接收: 02");
    EXPECT_EQ(w->MonitorText(), " 发送: 01\r\nok接收: 02\r\n");

    w->AppendMonitor("发送: 03");
    click(w.get(), "Command23");
    // Gives a line left in the queue its chance to appear after the clear; the box must still hold
    // only the space.
    QCoreApplication::processEvents();
    EXPECT_EQ(monitor->toPlainText(), " ");
    w->AppendMonitor("发送: 04");
    w.reset();  // closed with a line still waiting
}

TEST_F(MainWindow, ClosingTheWindowWithThePortOpenClosesIt) {
    serial.openable = {4};
    auto w = showMain();
    w->view().setListIndex("ComboPort", 0);
    click(w.get(), "cmdOpenPort");
    ASSERT_EQ(serial.open, std::set<int>{4});
    int unloaded = 0;
    Connection c = w->Unloaded.subscribe([&] { ++unloaded; });
    // The scan at load has already closed port 4 once, so its calls are dropped to leave only
    // those of the closing window.
    serial.clearRecord();
    // Started by hand, so that the close has a running timer to stop.
    w->Timer1().start();

    w->close();
    EXPECT_TRUE(serial.open.empty());
    EXPECT_FALSE(w->Timer1().enabled());
    const auto closes = serial.callsNamed("sio_close");
    EXPECT_FALSE(closes.empty());
    // How often the port is closed is left open; what counts is that no other port is touched.
    for (const Call& c : closes) EXPECT_EQ(c, (Call{"sio_close", {4}}));
    EXPECT_EQ(unloaded, 1);
    // A second close() of the same window must not announce the unloading again.
    w->close();
    EXPECT_EQ(unloaded, 1) << "unloaded once";
}

// No port is made openable, so the load warns in a message box and the port list stays empty. The
// stored rate is still shown, index 9 being 56000, and a press of 打开 reaches neither the library
// nor the settings.
TEST_F(MainWindow, NoPortAtAllWarnsAndLeavesOpenInertWithTheStoredRate) {
    store("Baudrate", "9");
    auto w = showMain();
    ASSERT_EQ(messenger.shown.size(), 1u);
    EXPECT_EQ(messenger.shown[0].text, "未发现串口!");
    EXPECT_EQ(messenger.shown[0].title, "警告");
    EXPECT_EQ(messenger.shown[0].icon, MessageIcon::Information);
    EXPECT_EQ(w->view().listCount("ComboPort"), 0);
    EXPECT_EQ(w->view().text("Combt"), "56000");

    serial.clearRecord();
    click(w.get(), "cmdOpenPort");
    EXPECT_TRUE(serial.calls.empty());
    EXPECT_EQ(stored("ComPort"), "absent");
    EXPECT_EQ(panelOf(w->view()), (Panel{true, true, false, true, true}));
}

// A bad port and a bad rate fall back separately, to no selection and to 300. The limits differ
// because the two are counted differently: port "0" means none, since positions start at 1, while
// rate "0" is the first entry itself. Port "4" is one past the three found, and rate "12" one past
// the last index, 11. The last row shows that good values still pass.
TEST_F(MainWindow, StoredValuesTheProgramWouldNotWriteReadAsAbsent) {
    serial.openable = {1, 2, 3};
    const struct {
        const char* comPort;
        const char* baudrate;
        int position;
        const char* rate;
    } cases[] = {
        {"abc", "xyz", -1, "300"},
        {"-1", "-3", -1, "300"},
        {"2x", "5.0", -1, "300"},
        {"", "", -1, "300"},
        {" 2", "1e3", -1, "300"},
        {"99999999999999999999", "12", -1, "300"},
        {"4", "99999999999999999999", -1, "300"},
        {"0", "0", -1, "300"},
        {"2", "11", 1, "115200"},  // as the program writes them
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("ComPort \"") + c.comPort + "\", Baudrate \"" + c.baudrate + "\"");
        store("ComPort", c.comPort);
        store("Baudrate", c.baudrate);
        auto w = showMain();
        EXPECT_EQ(w->view().listIndex("ComboPort"), c.position);
        EXPECT_EQ(w->view().text("Combt"), c.rate);
    }
}

TEST_F(MainWindow, IsAFixedWindowWithItsCaptionTitleAndPanel) {
    auto w = showMain();
    EXPECT_EQ(w->windowTitle(),
              QStringLiteral("TMX-810 热电偶型 调试软件 ") + build::MakerHostUpper + " V1.2");
    EXPECT_EQ(w->size(), QSize(685, 693));
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    EXPECT_EQ(w->minimumSize(), w->maximumSize());
    const Qt::WindowFlags flags = w->windowFlags();
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
    EXPECT_FALSE(w->windowIcon().isNull());
    EXPECT_DOUBLE_EQ(w->font().pointSizeF(), 14.25);

    auto* title = form::control<QLabel>(w.get(), "Label5");
    EXPECT_EQ(title->text(), "TMX-810 调试软件");
    EXPECT_EQ(title->alignment(), Qt::AlignCenter);
    EXPECT_EQ(title->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    EXPECT_TRUE(title->font().bold());
    EXPECT_DOUBLE_EQ(title->font().pointSizeF(), 27.75);

    const struct {
        const char* name;
        const char* parent;
        QRect place;  // pixels: twips / 15
        double pt;
        const char* tooltip;
    } controls[] = {
        {"Label5", "frmMain", {15, 8, 656, 41}, 27.75, ""},
        {"Frame1", "frmMain", {16, 56, 254, 73}, 9, ""},
        {"ComboPort", "Frame1", {8, 16, 65, 20}, 9, ""},
        {"Combt", "Frame1", {80, 16, 81, 22}, 10.5, "不支持43000"},
        {"StopBit", "Frame1", {168, 16, 81, 22}, 10.5, "PC端停止位不支持1.5位"},
        {"Parity", "Frame1", {168, 40, 81, 22}, 10.5, "校验"},
        {"cmdClosePort", "Frame1", {32, 40, 37, 23}, 9, ""},
        {"cmdOpenPort", "Frame1", {96, 39, 39, 23}, 9, ""},
        {"Command1", "Frame1", {280, 15, 89, 49}, 14.25, "请先关闭串口"},
        {"txtMonitor", "frmMain", {15, 568, 646, 107}, 9, ""},
        {"Command23", "frmMain", {582, 574, 55, 22}, 14.25, ""},
    };
    for (const auto& c : controls) {
        SCOPED_TRACE(c.name);
        auto* widget = form::control<QWidget>(w.get(), c.name);
        // The places in the table are relative to the parent, so a control in the wrong frame
        // could match its numbers and still be drawn elsewhere.
        EXPECT_EQ(widget->parentWidget()->objectName(), c.parent);
        EXPECT_EQ(widget->geometry(), c.place);
        EXPECT_DOUBLE_EQ(widget->font().pointSizeF(), c.pt);
        EXPECT_EQ(widget->toolTip(), c.tooltip);
    }
    EXPECT_EQ(w->view().text("Command1"), "自动查找");
    // isHidden() asks whether the button itself was hidden, whatever the state of its parents. Its
    // place is out of sight as well: it starts at 280 in a frame 254 pixels wide.
    EXPECT_TRUE(form::control<QWidget>(w.get(), "Command1")->isHidden());
    EXPECT_EQ(w->view().text("cmdClosePort"), "关闭");
    EXPECT_EQ(w->view().text("cmdOpenPort"), "打开");
    EXPECT_EQ(w->view().text("Frame1"), "通迅口");
    // Among siblings, a later child is drawn over an earlier one. The CLR button lies at (582,
    // 574), inside the area of the monitor, which starts at (15, 568) and is 646 by 107 pixels, so
    // it would be covered if it came first.
    const QObjectList& order = w->children();
    EXPECT_GT(order.indexOf(form::control<QWidget>(w.get(), "Command23")),
              order.indexOf(form::control<QWidget>(w.get(), "txtMonitor")))
        << "CLR lies in front of the monitor";
}

// The window builds the module panels from their table: each control in its panel, at its place, in its font.
TEST_F(MainWindow, BuildsTheModulePanelsAsTheirTableSays) {
    auto w = showMain();
    for (const ControlRow& controlRow : ModuleControls()) {
        SCOPED_TRACE(controlRow.name);
        auto* widget = w->findChild<QWidget*>(QString::fromStdString(controlRow.name));
        ASSERT_NE(widget, nullptr);
        // An empty parent in the table stands for the window itself.
        EXPECT_EQ(widget->parentWidget()->objectName().toStdString(),
                  controlRow.parent.empty() ? "frmMain" : controlRow.parent);
        // Each of the four values is converted to pixels on its own, so the width is rounded by
        // itself and not taken from the rounded edges.
        EXPECT_EQ(widget->geometry(), QRect(form::px(controlRow.left), form::px(controlRow.top),
                                            form::px(controlRow.width), form::px(controlRow.height)));
        // A font size of 0 in the table means that the control keeps the window's 14.25 points.
        EXPECT_DOUBLE_EQ(widget->font().pointSizeF(), controlRow.fontPt ? controlRow.fontPt : 14.25);
    }
}

// A failed open is said in one monitor line with its reason, and in no message box.
TEST_F(MainWindow, AFailedOpenSaysWhyInOneMonitorLine) {
    const struct {
        const char* what;
        // Runs after the load, so that COM3 is already listed when it starts to fail.
        std::function<void(FakeSerialLibrary&)> script;
        const char* rate;
        std::string line;
    } cases[] = {
        {"device missing", [](FakeSerialLibrary& s) { s.unplug(3); }, "9600",
         "打开失败: COM3 (/dev/ttyFAKE3): 设备不存在 (未插入?)"},
        {"in use", [](FakeSerialLibrary& s) { s.openable.erase(3), s.openErrors[3] = PortError::InUse; },
         "9600", "打开失败: COM3 (/dev/ttyFAKE3): 已被占用"},
        {"rate the device refuses",
         [](FakeSerialLibrary& s) {
             // The refused rate and the refused parity return the same -4. Only the reason set
             // beside it tells them apart, so the monitor line must be chosen by the reason and
             // not by the return value.
             s.fails["sio_ioctl"] = -4;
             s.failReasons["sio_ioctl"] = PortError::RateRefused;
         },
         "115200", "打开失败: COM3 (/dev/ttyFAKE3): 不支持该波特率"},
        {"parity the device refuses",
         [](FakeSerialLibrary& s) {
             s.fails["sio_ioctl"] = -4;
             s.failReasons["sio_ioctl"] = PortError::SettingRefused;
         },
         "9600", "打开失败: COM3 (/dev/ttyFAKE3): 不支持该校验或停止位"},
        {"network server that refuses the connection",
         [](FakeSerialLibrary& s) { s.openable.erase(3), s.openErrors[3] = PortError::Unreachable; }, "9600",
         "打开失败: COM3 (/dev/ttyFAKE3): 无法连接 (服务器未应答或拒绝连接)"},
        {"43000, which the port object has no code for", [](FakeSerialLibrary&) {}, "43000",
         "打开失败: COM3 (/dev/ttyFAKE3): 不支持该波特率"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new fake for each case, as the errors and failures scripted for one would otherwise
        // still hold in the next.
        serial = FakeSerialLibrary();
        serial.openable = {3};
        auto w = showMain();
        FormView& v = w->view();
        c.script(serial);
        v.setListIndex("ComboPort", 0);
        v.setListIndex("Combt", indexOf(v, "Combt", c.rate));
        click(w.get(), "cmdOpenPort");
        EXPECT_FALSE(w->oComm().PortOpen());
        EXPECT_EQ(w->MonitorText(), InitialMonitor + c.line + "\r\n");
        EXPECT_EQ(panelOf(v), (Panel{true, true, false, true, true}));
        // The rate is stored although the open failed, in these cases too.
        EXPECT_EQ(stored("Baudrate"), QString::number(v.listIndex("Combt")));
        EXPECT_TRUE(messenger.shown.empty());
        w->close();
    }
}

// Where the user may not open the device, the line names the group that owns it and how to join it.
TEST_F(MainWindow, APermissionRefusedNamesTheDevicesGroupAndTheFix) {
    // A device that is present on any Linux system, so its group can be looked up without an
    // adapter. The group's name is read from the machine and not written into the expected text,
    // because it may differ between systems.
    const QString device = QStringLiteral("/dev/null");
    const QString group = PortMap::groupOf(device);
    ASSERT_FALSE(group.isEmpty());
    context.portDevice = [device](int) { return device; };
    serial.openErrors[3] = PortError::NoPermission;
    // While port 3 is openable the scan finds and lists it. Emptying the set after the load lets
    // the scripted refusal take effect at the press.
    serial.openable = {3};
    auto w = showMain();
    serial.openable.clear();
    w->view().setListIndex("ComboPort", 0);
    click(w.get(), "cmdOpenPort");
    const std::string g = group.toStdString();
    EXPECT_EQ(w->MonitorText(),
              InitialMonitor + "打开失败: COM3 (/dev/null): 权限不足 (设备属于用户组 " + g +
                  ": 执行 sudo usermod -aG " + g +
                  " $USER, 然后重新登录; 或安装 udev 规则 70-tmx810-serial.rules 后重新插拔适配器)\r\n");
}

// The open port's adapter pulled out and plugged in again: one line each way, the panel stays as it
// was, and the port reads again with the same settings.
TEST_F(MainWindow, AnUnpluggedAdapterIsSaidAndReopenedWhenItIsBack) {
    serial.openable = {3};
    auto w = showMain();
    FormView& v = w->view();
    v.setListIndex("ComboPort", 0);
    v.setListIndex("Combt", indexOf(v, "Combt", "19200"));
    click(w.get(), "cmdOpenPort");
    // The panel and the settings call of the first open are kept as the measure for the reopened
    // port. The scan makes no sio_ioctl call, so the list holds those of the open alone.
    const Panel open = panelOf(v);
    const auto settingsApplied = serial.callsNamed("sio_ioctl");

    serial.unplug(3);
    // One poll is enough to notice the loss. The two seconds after it show that the line is not
    // repeated while the adapter stays out.
    clock.advance(cComm::PollIntervalMs);
    clock.advance(2000);
    EXPECT_EQ(w->MonitorText(), InitialMonitor + "串口已断开: COM3 (/dev/ttyFAKE3)\r\n");
    EXPECT_EQ(panelOf(v), open);

    serial.plugIn(3);
    // Cleared before the clock moves, so that the comparison below sees only the settings applied
    // by the reopening.
    serial.clearRecord();
    // A reopening is tried once in this many polls, so a span of that length takes in one try
    // wherever the count stood.
    clock.advance(cComm::ReopenEveryTicks * cComm::PollIntervalMs);
    EXPECT_EQ(
        w->MonitorText(),
        InitialMonitor + "串口已断开: COM3 (/dev/ttyFAKE3)\r\n串口已重新连接: COM3 (/dev/ttyFAKE3)\r\n");
    EXPECT_EQ(serial.callsNamed("sio_ioctl"), settingsApplied);
    EXPECT_EQ(panelOf(v), open);
    EXPECT_TRUE(messenger.shown.empty());
}

// What cannot be used in [Ports], and a named device that is not plugged in, are said once at load.
TEST_F(MainWindow, PortsEntriesThatCannotBeUsedAndAbsentDevicesAreSaidAtLoad) {
    // A fresh directory in which no file is made, so the path given to COM5 is sure not to exist.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QSettings file(dir.filePath("ports.conf"), QSettings::IniFormat);
    // Turned down for its name, whose leading zero is not allowed, before the device matters. COM5
    // is well formed, so it is kept and reported only as not plugged in.
    file.setValue("Ports/COM01", "/dev/ttyUSB0");
    file.setValue("Ports/COM5", dir.filePath("absent"));
    PortMap ports = PortMap::fromSystem(file);
    context.ports = &ports;
    // Both the window and this function refer to the map, so it is declared before the window and
    // is destroyed after it.
    context.portDevice = [&ports](int n) { return ports.device(n); };
    serial.openable = {1};
    auto w = showMain();
    EXPECT_EQ(w->MonitorText(), InitialMonitor +
                                    "串口设置未使用: [Ports] COM01=/dev/ttyUSB0: 端口名须为 COM1 到 COM100, "
                                    "不带前导零\r\n串口设备不在: COM5 (" +
                                    dir.filePath("absent").toStdString() + "): 未插入, COM5 为它保留\r\n");
}

// The ports are listed again at each load and before each search, so an adapter plugged in after the
// start is found by both.
TEST_F(MainWindow, ThePortsAreListedAgainAtLoadAndBeforeASearch) {
    int listings = 0;
    QStringList found;
    // The list function counts its calls and returns whatever found holds at that moment. The
    // generation stays 0 throughout, so the second listing cannot be owed to a change in it.
    PortMap ports = PortMap::listing({}, {.list =
                                              [&] {
                                                  ++listings;
                                                  return found;
                                              },
                                          .idOf = {},
                                          .generation = [] { return qint64{0}; }});
    context.ports = &ports;
    context.portDevice = [&ports](int n) { return ports.device(n); };
    found << "/dev/ttyUSB0";
    serial.openable = {1, 2};
    auto w = showMain();
    EXPECT_EQ(listings, 1);
    // Plugged in after the load: the window learns of it only if the search lists the devices
    // again.
    found << "/dev/ttyACM0";
    click(w.get(), "Command1");
    EXPECT_EQ(listings, 2);
    // The new device has taken the number 2 by the time the press returns.
    EXPECT_EQ(ports.device(2), "/dev/ttyACM0");
}
