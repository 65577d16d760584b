#include "BuildSettings.h"
#include "link/CommandLink.h"
#include "module/PanelsFixture.h"
#include "support/FakeLine.h"

namespace {
// The echo of the reset write with the reset code, check included.
ByteArray resetEcho() {
    return Module1::WithCRC({0x01, 0x06, 0x01, 0x09, build::ResetCode >> 8, build::ResetCode & 0xFF});
}
}  // namespace

// The panels on the real command path, the port open, station 1.
class PanelsOnTheLine : public ::testing::Test, public FakeLine {
  protected:
    struct Host final : LinkHost {
        bool AllowMonitor() const override { return true; }
        void AppendMonitor(const std::string& text) override { monitor.push_back(text); }
        std::string LineLabel() const override { return "COM1 9600 8N1"; }
        void DecodeReply(std::int32_t kind, const ByteArray& RecvBuf) override {
            commands->DecodeReply(kind, RecvBuf);
        }
        PanelLogic* commands = nullptr;
        std::vector<std::string> monitor;
    };

    PanelsOnTheLine() {
        lib.openable = {1};
        host.commands = &commands;
        form.setText("Slaveaddr", "1");
    }
    void SetUp() override { ASSERT_EQ(comm.OpenComm(1, 9600, 0, 0), cComm::Opened); }

    Host host;
    RecordingMessenger messenger;
    CommandLink link{comm, Timer1, replyWait, host, messenger};
    FakeForm form{ModuleControls()};
    PanelLogic commands{form, link, messenger};
};

TEST_F(PanelsOnTheLine, ReadsOfOneAndOfAllTemperaturesGoOutWithTheirCheck) {
    commands.press("Command8");
    commands.press("Command12");
    std::vector<std::string> frames;
    for (const auto& frame : lib.written) frames.push_back(Module1::GetHEXString(frame));
    EXPECT_EQ(frames, (std::vector<std::string>{"01 03 00 28 00 01 04 02", "01 03 00 28 00 08 C4 04"}));
}

// The confirmation is shown, and closed, before the reply is logged.
TEST_F(PanelsOnTheLine, TheResetIsConfirmedBeforeItsReplyIsLogged) {
    commands.press("Command61");
    ASSERT_EQ(lib.written, std::vector<ByteArray>{resetEcho()});
    std::size_t linesWhenShown = 0;
    messenger.onShow = [&](const Message&) { linesWhenShown = host.monitor.size(); };
    lib.deliver(resetEcho());
    clock.advance(1000);
    ASSERT_EQ(messenger.shown.size(), 1u);
    EXPECT_EQ(messenger.shown[0].text, "复位成功");
    EXPECT_EQ(linesWhenShown, 1u);  // only the request's line
    EXPECT_EQ(host.monitor.size(), 2u);
}

TEST_F(PanelsOnTheLine, AReadWithThePortClosedLeavesItsBoxBlankAndItsKindPending) {
    comm.CloseComm();
    form.setText("fhGPRSaddr", "5");
    commands.press("Command20");
    EXPECT_EQ(form.text("fhGPRSaddr"), " ");
    EXPECT_EQ(link.PendingCmd(), 9);
    ASSERT_EQ(messenger.shown.size(), 1u);
    EXPECT_EQ(messenger.shown[0].text, "串口未打开!");
    EXPECT_TRUE(lib.written.empty());
}
