// The far end gone (the adapter pulled out: the virtual module killed, its device removed) in the middle
// of a request and in the middle of a search; then back again, and after the port is reopened a read
// works. The window stays responsive, shows no message, shows in its boxes only the values the module
// sent, and logs every frame it sent and every reply it took.
#include <signal.h>

#include <QFile>

#include "faults/FaultRig.h"
#include "support/SimProcess.h"

namespace {
class FarEndGone : public FaultRig {
  protected:
    // The virtual module on COM1 at 9600 bit/s, every channel at `celsius`.
    std::unique_ptr<SimProcess> plugIn(const std::string& celsius) {
        return std::make_unique<SimProcess>(
            std::vector<std::string>{"--link", toolSide().toStdString(), "--temps", celsius});
    }
    // The module stops on the spot, then vanishes with its device: what it had not read is lost.
    void pullOut(std::unique_ptr<SimProcess>& sim) {
        ::kill(sim->pid(), SIGKILL);
        sim->stop();
        QFile::remove(toolSide());
    }
    // What the module read and wrote, once its log holds the `replies` replies that the monitor holds.
    static Logged seenBy(const SimProcess& sim, std::size_t replies) {
        waitFor([&] { return simFrames(sim.log()).received.size() >= replies; });
        return simFrames(sim.log());
    }
    bool readAll(const std::string& celsius) {
        click("Command12");
        return waitFor([&] { return channels() == std::vector<std::string>(8, celsius); });
    }
};

TEST_F(FarEndGone, InTheMiddleOfARequestThenBackAndTheReopenedPortReads) {
    auto sim = plugIn("23.5");
    load();
    openCom1();
    ASSERT_TRUE(readAll("23.5"));
    const Logged first = seenBy(*sim, logged().received.size());

    TickMeter meter;
    ::kill(sim->pid(), SIGSTOP);  // the request goes out and stays unanswered
    click("Command12");
    ASSERT_EQ(logged().sent.size(), first.sent.size() + 1);
    pullOut(sim);
    pause(1000);
    click("Command8");  // to a line that is gone
    pause(1000);
    EXPECT_EQ(channels(), std::vector<std::string>(8, " "));
    EXPECT_TRUE(messenger.shown.empty());
    expectResponsive(meter);
    const Logged gone = logged();
    EXPECT_EQ(gone.sent.size(), first.sent.size() + 1) << "the request before the unplug was sent";
    EXPECT_NE(window().MonitorText().find("发送失败: \r\n"), std::string::npos)
        << "the request to the line that is gone is logged as not sent";
    EXPECT_EQ(gone.received, first.received);

    sim = plugIn("24.5");
    click("cmdClosePort");
    click("cmdOpenPort");
    ASSERT_TRUE(window().oComm().PortOpen());
    EXPECT_TRUE(readAll("24.5"));
    EXPECT_TRUE(messenger.shown.empty());

    const Logged after = logged();
    const Logged second = seenBy(*sim, after.received.size() - first.received.size());
    EXPECT_EQ(std::vector<ByteArray>(after.sent.begin(), after.sent.begin() + first.sent.size()), first.sent);
    EXPECT_EQ(std::vector<ByteArray>(after.sent.end() - second.sent.size(), after.sent.end()), second.sent);
    std::vector<ByteArray> replies = first.received;
    replies.insert(replies.end(), second.received.begin(), second.received.end());
    EXPECT_EQ(after.received, replies);
}

TEST_F(FarEndGone, InTheMiddleOfASearchThenBackAndTheOpenedPortReads) {
    auto sim = plugIn("23.5");
    load();
    TickMeter meter;
    click("Command1");  // the hidden 自动查找
    // The module answers only at 9600 bit/s: it is pulled out while the probe at 600 waits.
    ASSERT_TRUE(
        waitFor([&] { return window().MonitorText().find("COM-1, 波特率 = 600\r\n") != std::string::npos; }));
    pullOut(sim);
    ASSERT_TRUE(
        waitFor([&] { return window().MonitorText().find("检测完成!") != std::string::npos; }, 20000));
    EXPECT_EQ(window().search().oAC(), nullptr);
    EXPECT_TRUE(view().isEnabled("Command1"));
    EXPECT_FALSE(window().oComm().PortOpen());
    EXPECT_TRUE(messenger.shown.empty());
    EXPECT_EQ(window().MonitorText().find("通讯正常"), std::string::npos);
    EXPECT_TRUE(logged().sent.empty());
    expectResponsive(meter);

    sim = plugIn("24.5");
    openCom1();
    EXPECT_TRUE(readAll("24.5"));
    EXPECT_TRUE(messenger.shown.empty());
    const Logged monitor = logged();
    const Logged seen = seenBy(*sim, monitor.received.size());
    EXPECT_EQ(monitor.sent, seen.sent);
    EXPECT_EQ(monitor.received, seen.received);
}
}  // namespace
