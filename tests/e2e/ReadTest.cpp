// Every read button of the module panels, on the real line to the virtual module: the reply is shown in
// the button's controls.
#include <gmock/gmock.h>

#include <QDir>
#include <QTest>
#include <map>

#include "ToolOnSim.h"
#include "app/QtTranslation.h"
#include "module/ModuleRequests.h"

namespace {
using ::testing::Matcher;
using ::testing::MatchesRegex;

std::vector<std::string> eight(const std::string& stem) {
    std::vector<std::string> names;
    for (int n = 1; n <= 8; ++n) names.push_back(stem + std::to_string(n));
    return names;
}

// The module's settings and sensors; channel 7 fails once it runs.
const std::vector<std::string> Module = {"--temps",       "21.5,-3.2,25,0,0.5,30,100,250",
                                         "--offsets",     "1.5,-2,0,0.3,-1,12.7,0,-12.8",
                                         "--types",       "K,J,R,S,T,E,B,N",
                                         "--module-temp", "31.4",
                                         "--address",     "17",
                                         "--seed",        "7"};

// What the tool shows of that module, by control.
const std::map<std::string, Matcher<std::string>>& Shown() {
    static const std::map<std::string, Matcher<std::string>> shown{
        // Temperature and offset of each channel.
        {"CH1", "23"},           {"CH2", "-5.2"},
        {"CH3", "25"},           {"CH4", "0.3"},
        {"CH5", "-0.5"},         {"CH6", "42.7"},
        {"CH7", "错误"},         {"CH8", "237.2"},
        {"just1", "1.5"},        {"just2", "-2"},
        {"just3", "0"},          {"just4", "0.3"},
        {"just5", "-1"},         {"just6", "12.7"},
        {"just7", "0"},          {"just8", "-12.8"},
        {"Array_type_CH1", "K"}, {"Array_type_CH2", "J"},
        {"Array_type_CH3", "R"}, {"Array_type_CH4", "S"},
        {"Array_type_CH5", "T"}, {"Array_type_CH6", "E"},
        {"Array_type_CH7", "B"}, {"Array_type_CH8", "N"},
        {"fhGPRSaddr", "17"},    {"bt", "9600"},
        {"NtcTemp", "31.4"},     {"random_ID", MatchesRegex("[1-9][0-9]{0,4}|0")},
        {"usart_stop", "1.0"},   {"usart_PS", "NONE"},
    };
    return shown;
}

// The controls each read button fills.
const std::map<std::string, std::vector<std::string>>& Fills() {
    static const std::map<std::string, std::vector<std::string>> fills{
        {"Command8", {"CH1"}},
        {"Command9", {"CH2"}},
        {"Command10", {"CH3"}},
        {"Command11", {"CH4"}},
        {"Command31", {"CH5"}},
        {"Command30", {"CH6"}},
        {"Command29", {"CH7"}},
        {"Command28", {"CH8"}},
        {"Command12", eight("CH")},
        {"Command2", {"just1"}},
        {"Command14", {"just2"}},
        {"Command16", {"just3"}},
        {"Command18", {"just4"}},
        {"Command39", {"just5"}},
        {"Command36", {"just6"}},
        {"Command34", {"just7"}},
        {"Command32", {"just8"}},
        {"Command22", eight("just")},
        {"Command27", {"Array_type_CH1"}},
        {"Command40", {"Array_type_CH2"}},
        {"Command42", {"Array_type_CH3"}},
        {"Command44", {"Array_type_CH4"}},
        {"Command46", {"Array_type_CH5"}},
        {"Command48", {"Array_type_CH6"}},
        {"Command50", {"Array_type_CH7"}},
        {"Command52", {"Array_type_CH8"}},
        {"Command54", eight("Array_type_CH")},
        {"Command20", {"fhGPRSaddr"}},
        {"Command7", {"bt"}},
        {"Command25", {"NtcTemp"}},
        {"Command58", {"random_ID"}},
        {"Command65", {"usart_stop"}},
        {"Command57", {"usart_PS"}},
    };
    return fills;
}
}  // namespace

// A case is named by its button.
void PrintTo(const ReadRequest& request, std::ostream* out) { *out << request.button; }

class Reads : public ToolOnSim, public ::testing::WithParamInterface<ReadRequest> {
  protected:
    Reads() : ToolOnSim(Module) {}
    void SetUp() override {
        sim.fail(7);
        ASSERT_NO_FATAL_FAILURE(openPort());
    }
};

TEST_P(Reads, TheButtonShowsTheModulesValues) {
    const ReadRequest& row = GetParam();
    ASSERT_TRUE(Fills().contains(row.button)) << row.button << " has no expectation";
    const std::vector<std::string>& controls = Fills().at(row.button);
    for (const std::string& name : controls) forget(name);

    ASSERT_TRUE(press(row.button)) << "no reply to " << row.button;
    for (const std::string& name : controls) EXPECT_THAT(view().text(name), Shown().at(name)) << name;
    EXPECT_TRUE(messenger.shown.empty());
}

INSTANTIATE_TEST_SUITE_P(EveryReadButton, Reads, ::testing::ValuesIn(ReadRequests()),
                         [](const auto& info) { return info.param.button; });

// Every read in turn: afterwards each control still shows the module's value, so no reply spilled into
// the controls of another. The window as it then stands is saved for a look by eye:
// ${TMX_BINARY_DIR}/screenshots/main-read.png.
class AllReads : public ToolOnSim {
  protected:
    explicit AllReads(const std::vector<std::string>& line = {}) : ToolOnSim(withLine(line)) {}
    static std::vector<std::string> withLine(const std::vector<std::string>& line) {
        std::vector<std::string> arguments = Module;
        arguments.insert(arguments.end(), line.begin(), line.end());
        return arguments;
    }
    // Opens the port, presses every read button in turn and expects each control to show the module.
    void readEveryButton() {
        sim.fail(7);
        ASSERT_NO_FATAL_FAILURE(openPort());
        for (const auto& [name, shown] : Shown()) forget(name);
        for (const ReadRequest& row : ReadRequests()) ASSERT_TRUE(press(row.button)) << row.button;
        for (const auto& [name, shown] : Shown()) EXPECT_THAT(view().text(name), shown) << name;
    }
};

TEST_F(AllReads, LeaveEveryControlShowingTheModule) {
    ASSERT_NO_FATAL_FAILURE(readEveryButton());
    EXPECT_TRUE(messenger.shown.empty());

    const QString dir = qEnvironmentVariable("TMX_BINARY_DIR");
    if (dir.isEmpty()) return;
    ASSERT_TRUE(QDir().mkpath(dir + "/screenshots"));
    EXPECT_TRUE(shell->grab().save(dir + "/screenshots/main-read.png"));
}

// The same reads in English: each control shows the module as in Chinese, the failed sensor in words.
// The window is saved for the README's picture of the English window:
// ${TMX_BINARY_DIR}/screenshots/main-read-en.png.
TEST_F(AllReads, InEnglishLeaveEveryControlShowingTheModule) {
    const Translation english(Language::English);
    reopenWindow();
    sim.fail(7);
    ASSERT_NO_FATAL_FAILURE(openPort());
    for (const auto& [name, shown] : Shown()) forget(name);
    for (const ReadRequest& row : ReadRequests()) ASSERT_TRUE(press(row.button)) << row.button;
    for (const auto& [name, shown] : Shown()) {
        if (name == "CH7") continue;  // the failed sensor, below
        EXPECT_THAT(view().text(name), shown) << name;
    }
    EXPECT_EQ(view().text("CH7"), "Fault");
    EXPECT_EQ(view().text("Frame3"), "Temperature (℃)");
    EXPECT_TRUE(messenger.shown.empty());

    const QString dir = qEnvironmentVariable("TMX_BINARY_DIR");
    if (dir.isEmpty()) return;
    ASSERT_TRUE(QDir().mkpath(dir + "/screenshots"));
    EXPECT_TRUE(shell->grab().save(dir + "/screenshots/main-read-en.png"));
}

// A read to a station that no module has goes unanswered: once its wait is over the monitor says so,
// naming the station and the line, and a read to the module's station is answered as before.
TEST_F(AllReads, AReadToAStationWithNoModuleSaysNothingCameBack) {
    ASSERT_NO_FATAL_FAILURE(openPort());
    view().setText("Slaveaddr", "9");
    ASSERT_TRUE(pressUnanswered("Command8"));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return window->MonitorText().find("未收到回复: 站 9, COM1 9600 8N1\r\n") != std::string::npos;
        },
        ReplyTimeoutMs));
    view().setText("Slaveaddr", "17");
    EXPECT_TRUE(press("Command8"));
    EXPECT_EQ(view().text("CH1"), "23");
    EXPECT_TRUE(messenger.shown.empty());
}

// Behind an adapter that echoes every request: each read shows the module as on a plain line, and the
// monitor says once that the line echoes.
class AllReadsOnAnEchoingLine : public AllReads {
  protected:
    AllReadsOnAnEchoingLine() : AllReads({"--echo"}) {}
};

TEST_F(AllReadsOnAnEchoingLine, LeaveEveryControlShowingTheModuleAndTheEchoIsSaidOnce) {
    ASSERT_NO_FATAL_FAILURE(readEveryButton());
    const std::string monitor = window->MonitorText();
    const std::string said = "线路回显: 适配器送回发送的字节, 回显已略去";
    EXPECT_NE(monitor.find(said), std::string::npos) << monitor;
    EXPECT_EQ(monitor.find(said), monitor.rfind(said)) << "said once";
}

// [Config] RS485=on on a port that has no RS-485 mode (a pseudo-terminal): the port does not open, and
// the monitor says why; a value the settings cannot take is said too.
class PortOptionsOnSim : public ToolOnSim {
  protected:
    PortOptionsOnSim() : ToolOnSim({"--module-temp", "31.4"}) {}
};

TEST_F(PortOptionsOnSim, RS485ModeThePortRefusesIsSaidAndThePortStaysClosed) {
    real.settings.SaveSetting("Config", "RS485", "on");
    real.settings.SaveSetting("Config", "Echo", "maybe");
    reopenWindow();
    select("ComboPort", "COM1");
    click("cmdOpenPort");
    EXPECT_FALSE(window->oComm().PortOpen());
    const std::string monitor = window->MonitorText();
    EXPECT_NE(monitor.find("打开失败: COM1 (" + sim.device() + "): 不支持 RS-485 方向控制"),
              std::string::npos)
        << monitor;
    EXPECT_NE(monitor.find("串口设置未使用: [Config] Echo=maybe: 须为 auto, on 或 off"), std::string::npos)
        << monitor;

    real.settings.SaveSetting("Config", "RS485", "off");
    reopenWindow();
    ASSERT_NO_FATAL_FAILURE(openPort());
    ASSERT_TRUE(press("Command25"));
    EXPECT_EQ(view().text("NtcTemp"), "31.4") << "without RS-485 mode the port works";
}
