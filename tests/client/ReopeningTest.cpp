// A device that goes away and comes back, on the fake clock: said once each way, opened again every
// 0.5 s with the line set last, and a request meanwhile meets silence after its whole wait.
#include <gtest/gtest.h>

#include "client/FakeBus.h"
#include "client/Reopening.h"
#include "client/Watch.h"

using namespace client;

namespace {
// The bus through a device that is there only while `open`; a request on it after it has gone meets
// DeviceGone, as a hung-up descriptor does.
class Device final : public Transport {
  public:
    Device(FakeBus& bus, const bool& open) : bus_(bus), open_(open) {}
    bool setLine(const LineSettings& line) override { return bus_.setLine(line); }
    Answer transact(const modbus::Request& request, Milliseconds wait) override {
        if (!open_) throw DeviceGone("hang-up");
        return bus_.transact(request, wait);
    }

  private:
    FakeBus& bus_;
    const bool& open_;
};

class ReopeningTest : public ::testing::Test {
  protected:
    FakeClock clock;
    FakeClientClock clientClock{clock};
    FakeBus bus{clock};
    bool plugged = true;
    std::vector<std::int64_t> tries;  // fake clock ms of each attempt to open
    std::vector<LineSettings> triedLines;
    std::vector<std::string> said;
    ReopeningTransport line{
        std::make_unique<Device>(bus, plugged),
        LineSettings{},
        [this](const LineSettings& at) -> std::variant<std::unique_ptr<Transport>, std::string> {
            tries.push_back(clock.now());
            triedLines.push_back(at);
            if (!plugged) return std::string("does not exist");
            bus.setLine(at);
            return std::make_unique<Device>(bus, plugged);
        },
        clientClock,
        {[this](const std::string& why) { said.push_back("gone: " + why); },
         [this] { said.push_back("back"); }}};
};
}  // namespace

TEST_F(ReopeningTest, ADeviceThatGoesAndComesBackIsSaidOnceEachWayAndTriedEveryHalfSecond) {
    bus.add(1);
    FakeTimer unplug(clock, 2500), replug(clock, 5200);
    const auto off = unplug.Tick.subscribe([&] {
        plugged = false;
        unplug.setEnabled(false);
    });
    const auto on = replug.Tick.subscribe([&] {
        plugged = true;
        replug.setEnabled(false);
    });
    unplug.setEnabled(true);
    replug.setEnabled(true);

    std::vector<std::int64_t> failedAt;
    std::vector<bool> failed;
    Watch(
        line, clientClock,
        {.stations = {1}, .interval = Milliseconds(1000), .rounds = 8, .timeout = Milliseconds(500)},
        [&](const Sample& s) { failed.push_back(std::holds_alternative<Failure>(s.result)); },
        [] { return false; });

    EXPECT_EQ(failed, (std::vector<bool>{false, false, false, true, true, false, false, false}));
    EXPECT_EQ(said, (std::vector<std::string>{"gone: hang-up", "back"}));
    // Gone at the sample of 3 s, then tried every 0.5 s within the samples' waits: the sample of 5 s finds
    // the device back at 5.5 s, within its wait, and is read.
    EXPECT_EQ(tries, (std::vector<std::int64_t>{3500, 4000, 4500, 5000, 5500}));
}

TEST_F(ReopeningTest, WhileTheDeviceIsGoneARequestTakesItsWholeWaitAndMeetsSilence) {
    bus.add(1);
    plugged = false;
    const modbus::Request read{1, modbus::Function::ReadHoldingRegisters, 0x0005, 1, {}};
    for (int request = 0; request < 3; ++request) {
        const std::int64_t before = clock.now();
        EXPECT_EQ(line.transact(read, Milliseconds(300)), Answer(Timeout{}));
        EXPECT_EQ(clock.now() - before, 300) << request;
    }
    EXPECT_EQ(said, (std::vector<std::string>{"gone: hang-up"}));
}

TEST_F(ReopeningTest, TheDeviceIsOpenedAgainAtTheLineSetLast) {
    bus.add(1, {19200, Parity::Even, StopBits::Two});
    const LineSettings moved{19200, Parity::Even, StopBits::Two};
    ASSERT_TRUE(line.setLine(moved));
    plugged = false;
    const modbus::Request read{1, modbus::Function::ReadHoldingRegisters, 0x0005, 1, {}};
    line.transact(read, Milliseconds(600));
    plugged = true;
    EXPECT_TRUE(std::holds_alternative<modbus::Values>(line.transact(read, Milliseconds(600))));
    ASSERT_FALSE(triedLines.empty());
    for (const LineSettings& at : triedLines) EXPECT_EQ(at, moved);
}
