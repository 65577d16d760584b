// The main window with its command path, module panels and search joined up, on the fakes.
#include "AppFixture.h"
#include "link/Module1.h"
#include "serial/Global.h"
#include "tools/DialogTesting.h"

using Module1::WithCRC;

class Wiring : public AppFixture {
  protected:
    Wiring() { serial.openable = {2}; }

    std::unique_ptr<frmMain> openOnCom2() {
        auto window = showMain();
        window->view().setListIndex("ComboPort", 0);
        window->view().setListIndex("Combt", 5);  // 9600
        click(window.get(), "cmdOpenPort");
        EXPECT_TRUE(window->oComm().PortOpen());
        window->view().setText("Slaveaddr", "1");
        serial.clearRecord();
        return window;
    }
    // The module's reply arrives on the next poll; then the frame gap and the settle delay pass.
    void reply(const ByteArray& frame) {
        serial.deliver(frame);
        clock.advance(50 + 150 + 300);
    }
    static std::string lastLines(const frmMain& window, int n) {
        const std::string text = window.MonitorText();
        std::size_t at = text.size();
        for (int i = 0; i <= n && at != std::string::npos && at > 0; ++i) at = text.rfind("\r\n", at - 1);
        return text.substr(at == std::string::npos ? 0 : at + 2);
    }
};

TEST_F(Wiring, AReadButtonSendsItsRequestAndTheReplyFillsItsBox) {
    auto window = openOnCom2();
    click(window.get(), "Command8");  // 读取CH1
    ASSERT_EQ(serial.written.size(), 1u);
    EXPECT_EQ(serial.written[0], WithCRC({0x01, 0x03, 0x00, 0x28, 0x00, 0x01}));
    EXPECT_EQ(window->view().text("CH1"), " ");
    EXPECT_EQ(window->link().PendingCmd(), 2);

    const ByteArray answer = WithCRC({0x01, 0x03, 0x02, 0x00, 0xEB});
    reply(answer);
    EXPECT_EQ(window->view().text("CH1"), "23.5");
    EXPECT_EQ(lastLines(*window, 4), "发送: \r\n" + Module1::GetHEXString(serial.written[0]) +
                                         "\r\n接收: \r\n" + Module1::GetHEXString(answer) + "\r\n");
}

TEST_F(Wiring, AWriteButtonSendsItsValueAndItsEchoIsOnlyLogged) {
    auto window = openOnCom2();
    window->view().setText("just1", "-2");
    click(window.get(), "Command3");  // 设置 of channel 1's offset
    ASSERT_EQ(serial.written.size(), 1u);
    EXPECT_EQ(serial.written[0], (ByteArray{0x01, 0x06, 0x01, 0xF4, 0xFF, 0xEC, 0x89, 0xB9}));
    reply(serial.written[0]);
    EXPECT_EQ(window->view().text("just1"), "-2");
    EXPECT_EQ(window->link().PendingCmd(), 0);
}

TEST_F(Wiring, TheCommunicationResetConfirmsAMatchingEchoBeforeLoggingIt) {
    auto window = openOnCom2();
    std::string monitorWhenShown;
    messenger.onShow = [&](const Message&) { monitorWhenShown = window->MonitorText(); };
    click(window.get(), "Command61");
    ASSERT_EQ(serial.written.size(), 1u);
    reply(serial.written[0]);
    ASSERT_EQ(messenger.shown.size(), 1u);
    EXPECT_EQ(messenger.shown[0].text, "复位成功");
    EXPECT_EQ(monitorWhenShown.find("接收: "), std::string::npos);
    EXPECT_NE(window->MonitorText().find("接收: "), std::string::npos);
}

TEST_F(Wiring, RequestsWhileThePortIsClosedAreRefusedWithAMessage) {
    auto window = showMain();
    click(window.get(), "Command12");  // 读取所有
    ASSERT_EQ(messenger.shown.size(), 1u);
    EXPECT_EQ(messenger.shown[0].text, "串口未打开!");
    EXPECT_TRUE(serial.written.empty());
}

TEST_F(Wiring, TheHiddenSearchButtonProbesEveryPortAndReportsInTheMonitor) {
    serial.openable = {};
    auto window = showMain();
    click(window.get(), "Command1");
    EXPECT_FALSE(window->view().isEnabled("Command1"));
    EXPECT_EQ(window->link().PendingCmd(), -1);
    clock.advance(300 + 16 * 10);
    EXPECT_EQ(window->search().oAC(), nullptr);
    EXPECT_TRUE(window->view().isEnabled("Command1"));
    EXPECT_EQ(lastLines(*window, 3),
              "开始检测: COM-16, 波特率 = 300\r\n完成检测: COM-16, 波特率 = 300, 通讯超时\r\n检测完成!\r\n");
}

TEST_F(Wiring, ASearchFindsTheModuleAndSelectsItsPortAndRate) {
    auto window = showMain();  // COM2 is the one entry of the port list
    // A module on COM2 that answers the probe at 1200 bit/s.
    auto answer = window->oComm().OnSend.subscribe([&](const ByteArray&) {
        if (window->oComm().PortNumber() == 2 && window->oComm().BaudCode() == Global::BaudToCode(1200))
            serial.deliver(WithCRC({0x01, 0x03, 0x0A, 0, 1, 0, 0, 0, 5, 0, 0, 0, 0}));
    });
    click(window.get(), "Command1");
    clock.advance(4000);
    EXPECT_EQ(window->view().text("ComboPort"), "COM2");
    EXPECT_EQ(window->view().text("Combt"), "1200");
    EXPECT_TRUE(window->view().isEnabled("Command1"));
    EXPECT_FALSE(window->oComm().PortOpen());
}

TEST_F(Wiring, ClosingTheWindowDuringASearchReleasesItsEngineSafely) {
    serial.openable = {};
    auto window = showMain();
    click(window.get(), "Command1");
    clock.advance(320);
    window->close();
    clock.advance(1000);
    EXPECT_TRUE(serial.open.empty());
}

// A read that gets no answer says so once its wait is over, naming the station asked and the port with
// the line settings chosen in the panel.
TEST_F(Wiring, AReadLeftUnansweredSaysSoWithTheStationAndTheLine) {
    auto window = openOnCom2();
    click(window.get(), "cmdClosePort");
    window->view().setListIndex("Parity", 2);
    window->view().setListIndex("StopBit", 1);
    click(window.get(), "cmdOpenPort");
    window->view().setText("Slaveaddr", "12");
    click(window.get(), "Command12");  // 读取所有
    clock.advance(3000);
    EXPECT_EQ(lastLines(*window, 1), "未收到回复: 站 12, COM2 9600 8E2\r\n");
    EXPECT_EQ(window->view().text("CH1"), " ");
    snapshot(window.get(), "main-no-reply");
}

// A copy of the read-all reply with other values, 1.5 s after the reply was shown and with nothing
// pending, is logged and marked, and the boxes keep the values of the reply to the press.
TEST_F(Wiring, AReplyThatComesWhenNothingIsPendingIsLoggedAndNotShown) {
    auto window = openOnCom2();
    const auto readAll = [](std::uint8_t first) {
        ByteArray frame{0x01, 0x03, 0x10};
        for (int i = 0; i < 8; ++i) frame.insert(frame.end(), {0x00, static_cast<std::uint8_t>(first + i)});
        return WithCRC(frame);
    };
    click(window.get(), "Command12");  // 读取所有
    reply(readAll(0xEB));
    EXPECT_EQ(window->view().text("CH1"), "23.5");
    clock.advance(1500);
    reply(readAll(0x10));
    EXPECT_EQ(window->view().text("CH1"), "23.5");
    EXPECT_EQ(window->view().text("CH8"), "24.2");
    EXPECT_EQ(lastLines(*window, 3),
              "接收: \r\n" + Module1::GetHEXString(readAll(0x10)) + "\r\n未采用: 没有等待回复的请求\r\n");
}
