// The hidden automatic search on the real serial library: a port that cannot be opened, then the virtual
// module at 2400 bit/s, found after the slower rates time out.
#include <QTest>

#include "ToolOnSim.h"
#include "link/Module1.h"

namespace {
ByteArray withCrc(ByteArray frame) {
    const std::size_t n = frame.size();
    frame.resize(n + 2);
    Module1::GetCRC(frame, n, frame[n], frame[n + 1]);
    return frame;
}
}  // namespace

// COM1 names a device that does not exist; COM2 is the module, at 2400 bit/s, station 1.
class Search : public ToolOnSim {
  protected:
    Search() : ToolOnSim({"--baud", "2400", "--seed", "11"}, 2, {{1, "/nonexistent/tmx810-e2e-port"}}) {}
};

TEST_F(Search, ReportsEveryProbeAndSelectsThePortAndRateThatAnswered) {
    const std::size_t before = window->MonitorText().size();
    click("Command1");
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->search().oAC() == nullptr; }, 20000));

    // The five registers from 0x0000: station 1 and baud code 3 among zeros.
    const ByteArray answer = withCrc({0x01, 0x03, 0x0A, 0, 0, 0, 1, 0, 0, 0, 3, 0, 0});
    EXPECT_EQ(window->MonitorText().substr(before),
              "开始检测: COM-1, 波特率 = 300\r\n"
              "完成检测: COM-1, 波特率 = 300, 通讯超时\r\n"
              "开始检测: COM-2, 波特率 = 300\r\n"
              "完成检测: COM-2, 波特率 = 300, 通讯超时\r\n"
              "开始检测: COM-2, 波特率 = 600\r\n"
              "完成检测: COM-2, 波特率 = 600, 通讯超时\r\n"
              "开始检测: COM-2, 波特率 = 1200\r\n"
              "完成检测: COM-2, 波特率 = 1200, 通讯超时\r\n"
              "开始检测: COM-2, 波特率 = 2400\r\n"
              "收到: \r\n    " +
                  Module1::GetHEXString(answer) +
                  "\r\n"
                  "完成检测: COM-2, 波特率 = 2400, 通讯正常\r\n"
                  "检测完成!\r\n");
    EXPECT_EQ(view().text("ComboPort"), "COM2");
    EXPECT_EQ(view().text("Combt"), "2400");
    EXPECT_TRUE(view().isEnabled("Command1"));
    EXPECT_FALSE(window->oComm().PortOpen());
    EXPECT_TRUE(messenger.shown.empty());

    // The found settings open the port, and the module answers on it.
    click("cmdOpenPort");
    ASSERT_TRUE(window->oComm().PortOpen());
    ASSERT_TRUE(press("Command20"));
    EXPECT_EQ(view().text("fhGPRSaddr"), "1");
}
