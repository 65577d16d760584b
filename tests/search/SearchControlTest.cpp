#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/CommandLink.h"
#include "link/FakeLinkHost.h"
#include "search/SearchControl.h"
#include "search/SearchRig.h"
#include "support/FakeForm.h"
#include "support/FakeRequestSink.h"
#include "support/RecordingMessenger.h"

namespace {
const std::vector<std::string> Rates = {"300",   "600",   "1200",  "2400",  "4800",  "9600",
                                        "19200", "38400", "43000", "56000", "57600", "115200"};

ControlRow controlRow(ControlKind kind, const std::string& name, const std::string& text,
                      std::vector<std::string> items = {}) {
    return {kind, name, "", text, 0, 0, 0, 0, 0, false, "", std::move(items)};
}

std::vector<ControlRow> windowControls() {
    using K = ControlKind;
    return {
        controlRow(K::TextBox, "CH1", "25.5"),
        controlRow(K::TextBox, "just1", "0"),
        controlRow(K::TextBox, "fhGPRSaddr", "1"),
        controlRow(K::List, "bt", "", {"不支持", "不支持", "1200", "2400", "4800", "9600"}),
        controlRow(K::List, "ComboPort", "", {"COM1", "COM2", "COM3"}),
        controlRow(K::List, "Combt", "", Rates),
        controlRow(K::Button, "Command1", "自动查找"),
    };
}

// The main window's part in a search, with the port panel showing COM1 at 9600 and bt its fourth entry.
struct Window : SearchRig {
    Window() {
        form.setListIndex("bt", 3);
        form.setListIndex("ComboPort", 0);
        form.setListIndex("Combt", 5);
    }
    // Clicks Command1 and lets the search run to its end.
    void search() {
        control.Command1_Click();
        clock.advance(100000);
    }

    FakeForm form{windowControls()};
    FakeRequestSink requests;
    std::vector<std::string> monitor;
    SearchControl control{comm,     Timer1, loop,
                          requests, form,   [this](const std::string& line) {
                              monitor.push_back(line); }};
};

// Port 1 does not open; port 2 opens, 300 bit/s gets no answer, 600 bit/s does.
const std::vector<std::string> AnsweredOnPort2At600 = {
    "开始检测: COM-1, 波特率 = 300",           "完成检测: COM-1, 波特率 = 300, 通讯超时",
    "开始检测: COM-2, 波特率 = 300",           "完成检测: COM-2, 波特率 = 300, 通讯超时",
    "开始检测: COM-2, 波特率 = 600",           "收到: \r\n    00 03 0A 00 01 00 02 00 03 00 04 00 05 CD A5",
    "完成检测: COM-2, 波特率 = 600, 通讯正常", "检测完成!",
};

std::vector<std::string> failedPortLines(int first, int last) {
    std::vector<std::string> lines;
    for (int port = first; port <= last; ++port) {
        lines.push_back("开始检测: COM-" + std::to_string(port) + ", 波特率 = 300");
        lines.push_back("完成检测: COM-" + std::to_string(port) + ", 波特率 = 300, 通讯超时");
    }
    return lines;
}
}  // namespace

class SearchWindow : public ::testing::Test, protected Window {};

TEST_F(SearchWindow, ClickBlanksTheFieldsAndStartsASearchWithTheProbe) {
    lib.openable = {1};
    control.Command1_Click();
    for (const char* box : {"CH1", "just1", "fhGPRSaddr"}) EXPECT_EQ(form.text(box), " ") << box;
    EXPECT_EQ(form.listIndex("bt"), 0);
    EXPECT_FALSE(form.isEnabled("Command1"));
    EXPECT_EQ(requests.pending, -1);
    ASSERT_NE(control.oAC(), nullptr);
    EXPECT_TRUE(Timer1.enabled());
    EXPECT_EQ(Timer1.dueAt(), 300);
    EXPECT_TRUE(requests.sent.empty());

    clock.advance(300);
    EXPECT_EQ(lib.written, std::vector<ByteArray>{Probe});  // 00 03 00 00 00 05 84 18
    EXPECT_EQ(monitor, (std::vector<std::string>{"开始检测: COM-1, 波特率 = 300"}));
}

TEST_F(SearchWindow, ReportsEachProbeAndSelectsThePortAndRateThatAnswered) {
    lib.openable = {2};
    module.answerOn(2, {600});
    search();

    EXPECT_EQ(monitor, AnsweredOnPort2At600);
    EXPECT_EQ(form.text("ComboPort"), "COM2");
    EXPECT_EQ(form.text("Combt"), "600");
    EXPECT_TRUE(form.isEnabled("Command1"));
    EXPECT_EQ(control.oAC(), nullptr);
}

TEST_F(SearchWindow, WithoutAnyModuleEndsAfterPort16AndChangesNoSelection) {
    search();
    std::vector<std::string> expected = failedPortLines(1, 16);
    expected.push_back("检测完成!");
    EXPECT_EQ(monitor, expected);
    EXPECT_EQ(form.text("ComboPort"), "COM1");
    EXPECT_EQ(form.text("Combt"), "9600");
    EXPECT_TRUE(form.isEnabled("Command1"));
    EXPECT_EQ(control.oAC(), nullptr);
}

TEST_F(SearchWindow, LeavesThePortClosedAndTimer1StoppedAtTheIntervalLastSet) {
    const struct {
        bool answered;
        int interval;
    } cases[] = {{true, 300}, {false, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answered);
        Window window;
        window.lib.openable = {1};
        window.module.answerOn(c.answered ? 1 : 0, {1200});
        window.search();
        EXPECT_FALSE(window.comm.PortOpen());
        EXPECT_TRUE(window.lib.open.empty());
        EXPECT_FALSE(window.Timer1.enabled());
        EXPECT_EQ(window.Timer1.interval(), c.interval);
        EXPECT_EQ(window.requests.pending, -1);
        EXPECT_EQ(window.form.text("CH1"), " ");
        // The engine is gone, and with it its hold on the timer and the port object.
        EXPECT_EQ(window.control.oAC(), nullptr);
        EXPECT_EQ(window.Timer1.Tick.subscriberCount(), 1u);
        EXPECT_EQ(window.comm.OnComm.subscriberCount(), 0u);
    }
}

TEST(SearchWindowSelection, SelectsThePortEntryNamedExactlyAndKeepsTheSelectionWhenNoneIs) {
    const struct {
        std::vector<std::string> ports;
        std::int32_t answeringPort;
        int selected;
    } cases[] = {
        {{"COM3", "COM4"}, 4, 1},
        {{"COM12", "COM1"}, 1, 1},
        {{"COM1", "COM2"}, 5, 0},  // not listed: stays as it was
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answeringPort);
        Window window;
        window.form.setItems("ComboPort", c.ports);
        window.form.setListIndex("ComboPort", 0);
        window.lib.openable = {c.answeringPort};
        window.module.answerOn(c.answeringPort, {1200});
        window.search();
        EXPECT_EQ(window.form.listIndex("ComboPort"), c.selected);
        EXPECT_EQ(window.form.text("Combt"), "1200");
        EXPECT_EQ(window.monitor.back(), "检测完成!");
    }
}

TEST(SearchWindowSelection, SelectsTheFirstRateEntryOfTheAnsweredRate) {
    const struct {
        std::vector<std::string> rates;
        int selected;
    } cases[] = {
        {Rates, 2},
        {{"300", "1200", "1200"}, 1},
        {{"300", "600", "2400", "4800", "9600", "19200"}, 0},  // 1200 missing: stays as it was
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selected);
        Window window;
        window.form.setItems("Combt", c.rates);
        window.form.setListIndex("Combt", 0);
        window.lib.openable = {1};
        window.module.answerOn(1, {1200});
        window.search();
        EXPECT_EQ(window.form.listIndex("Combt"), c.selected);
        EXPECT_EQ(window.form.text("ComboPort"), "COM1");
    }
}

// A module that answers each probe at once (its reply read on the first poll after the probe) is
// reported and selected at the rate it answered, not at the rate probed next.
TEST(SearchWindowSelection, SelectsTheRateOfAModuleThatAnswersAtOnce) {
    for (std::int32_t rate : {300, 1200, 2400, 9600, 38400}) {
        SCOPED_TRACE(rate);
        Window window;
        window.lib.openable = {2};
        window.module.answerOn(2, {rate});
        window.search();
        const std::vector<std::string> tail = {
            "收到: \r\n    00 03 0A 00 01 00 02 00 03 00 04 00 05 CD A5",
            "完成检测: COM-2, 波特率 = " + std::to_string(rate) + ", 通讯正常",
            "检测完成!",
        };
        ASSERT_GE(window.monitor.size(), tail.size());
        EXPECT_EQ(std::vector<std::string>(window.monitor.end() - tail.size(), window.monitor.end()), tail);
        EXPECT_EQ(window.form.text("ComboPort"), "COM2");
        EXPECT_EQ(window.form.text("Combt"), std::to_string(rate));
    }
}

TEST_F(SearchWindow, ASecondSearchRunsANewEngineAndItsLinesFollowTheFirst) {
    search();
    const std::size_t first = monitor.size();
    ASSERT_EQ(monitor.back(), "检测完成!");

    lib.openable = {3};
    module.answerOn(3, {300});
    control.Command1_Click();
    EXPECT_FALSE(form.isEnabled("Command1"));
    ASSERT_NE(control.oAC(), nullptr);
    EXPECT_EQ(control.oAC()->DetectState(), 1);
    clock.advance(100000);

    std::vector<std::string> second = failedPortLines(1, 2);
    second.insert(second.end(), {"开始检测: COM-3, 波特率 = 300",
                                 "收到: \r\n    00 03 0A 00 01 00 02 00 03 00 04 00 05 CD A5",
                                 "完成检测: COM-3, 波特率 = 300, 通讯正常", "检测完成!"});
    EXPECT_EQ(std::vector<std::string>(monitor.begin() + first, monitor.end()), second);
    EXPECT_EQ(form.text("ComboPort"), "COM3");
    EXPECT_EQ(form.text("Combt"), "300");
    EXPECT_TRUE(form.isEnabled("Command1"));
    EXPECT_EQ(control.oAC(), nullptr);
}

// The window's real command path holds Timer1 and the port object's frame ends from before the search:
// while the search runs it stops Timer1 on every tick and takes no reply, and the engine's re-arm after
// it carries the search through.
TEST(SearchWithCommandPath, ReachesAllOKWithTheCommandPathSubscribedFirst) {
    SearchRig rig;
    rig.windowTick.reset();
    FakeLinkHost host;
    RecordingMessenger messenger;
    CommandLink link(rig.comm, rig.Timer1, rig.replyWait, host, messenger);
    FakeForm form(windowControls());
    SearchControl control(rig.comm, rig.Timer1, rig.loop, link, form,
                          [&](const std::string& line) { host.AppendMonitor(line); });
    rig.lib.openable = {2};
    rig.module.answerOn(2, {600});
    control.Command1_Click();
    rig.clock.advance(100000);

    EXPECT_EQ(host.monitor, AnsweredOnPort2At600);
    EXPECT_TRUE(host.decoded.empty());
    EXPECT_EQ(link.PendingCmd(), -1);
    EXPECT_EQ(form.text("ComboPort"), "COM2");
    EXPECT_EQ(form.text("Combt"), "600");
    EXPECT_TRUE(messenger.shown.empty());
}
