/*
 * Runs the trend's poller against a simulated serial line and a far end that answers its reads,
 * all on one fake clock. `run` carries the tests: it collects the frames written, delivers their
 * replies when due and moves the clock, which in turn drives the poller's timer. The poller shares
 * its line with the panels' command path, and what it reports is gathered in the fixture's lists
 * and counters for the tests to compare. A second fixture adds a worker thread whose blocking
 * requests are carried out on the test's own thread, which plays the window's. That thread must
 * therefore keep processing events and calling `run` for a waiting worker to get its answer.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "link/CommandLink.h"
#include "link/FakeLinkHost.h"
#include "link/Module1.h"
#include "link/SharedLine.h"
#include "protocol/Registers.h"
#include "support/FakeClock.h"
#include "support/FakeLine.h"
#include "support/RecordingMessenger.h"
#include "tools/TrendPoller.h"
#include "tools/WindowLine.h"

using tools::TrendCounts;
using tools::TrendPoller;
using tools::TrendSample;

namespace {
constexpr std::int32_t PanelKind = 42;
const char* const PanelRead = "01 03 00 01 00 01";  // a read the far end answers with 0x0102
}  // namespace

// The poller on the fake line, next to the panels' command path, with a far end that answers every
// frame 20 ms after it was written unless told to keep silent.
class Trend : public ::testing::Test, public FakeLine {
  protected:
    Trend() {
        lib.openable = {1};
        // Panels and poller go through the same SharedLine, which is what lets a panel's frame
        // wait for the poll's request and the other way round.
        link.shareWith(&line);
        samples_ = poller.OnSample.subscribe([this](const TrendSample& s) { samples.push_back(s); });
        counts_ = poller.OnCounts.subscribe([this](const TrendCounts& c) { counts = c; });
        stopped_ = poller.OnStopped.subscribe([this] { ++stops; });
    }
    // Here and not in the constructor, since a fatal assertion has to return from the function it
    // is in.
    void SetUp() override { ASSERT_EQ(comm.OpenComm(1, 9600, 0, 0), cComm::Opened); }

    // Lets `ms` pass in 10 ms steps, answering what was written.
    void run(std::int64_t ms) {
        // The order within a step matters: first new frames get their due time, then replies that
        // are due are delivered, then the clock moves. A frame written at 0 ms is answered in the
        // step that starts at 20 ms. `served` and `due` are members, so a reply still outstanding
        // when a run ends arrives in the next one.
        for (std::int64_t t = 0; t < ms; t += 10) {
            while (served < lib.written.size()) {
                const ByteArray& frame = lib.written[served++];
                // Keeps a copy of the frame, as lib.written can grow and move its elements before
                // the reply is due.
                due.push_back({clock.now() + answerAfter(frame), frame});
            }
            // Looks at the front alone, so replies come in the order of their frames.
            while (!due.empty() && due.front().first <= clock.now()) {
                // `silent` counts at the time of delivery, not when the frame was written; a reply
                // held back is dropped for good and not sent later.
                if (!silent) lib.deliver(replyTo(due.front().second));
                // Delivering may make the poller write its next frame, but that goes to
                // lib.written and is picked up in the next step, so the front is still the entry
                // just answered.
                due.erase(due.begin());
            }
            clock.advance(10);
        }
    }
    // 20 ms, or on a wire: the frame and its reply on the line, the silence after it and a turnaround.
    std::int64_t answerAfter(const ByteArray& frame) const {
        if (!wire) return 20;
        const double characters = static_cast<double>(frame.size() + replyTo(frame).size()) + 3.5;
        return client::OnTheLine(*wire, characters).count() + 5;
    }
    ByteArray replyTo(const ByteArray& frame) const {
        // Taken without a check: whatever is written here has to be a well-formed request, or the
        // test itself breaks.
        const auto request = modbus::decodeRequest(frame);
        // Station, function code and the number of data bytes, two for each register: a read of 8
        // registers announces 16.
        ByteArray reply{request->station, 0x03, static_cast<std::uint8_t>(2 * request->count)};
        for (std::uint16_t i = 0; i < request->count; ++i) {
            const std::uint16_t word = wordAt(request->address + i);
            // Modbus sends the high byte first: 312 is 0x0138 and goes out as 01 38.
            reply.push_back(static_cast<std::uint8_t>(word >> 8));
            reply.push_back(static_cast<std::uint8_t>(word));
        }
        return Module1::WithCRC(reply);
    }
    std::uint16_t wordAt(int address) const {
        // The exact addresses come first, as the open-ended comparison below would otherwise give
        // the third channel an ordinary value.
        if (address == registers::ModuleTemperature.address) return 312;  // 31.2 °C
        if (address == registers::Temperatures.address + 2)
            return static_cast<std::uint16_t>(-2048);  // fault
        // Tenths of a degree that differ by channel, 20.0 for the first up to 20.7 for the eighth,
        // so a mix-up of channels shows.
        if (address >= registers::Temperatures.address)
            return 200 + (address - registers::Temperatures.address);
        return 0x0102;
    }
    // Polls for 40 beats of `interval` on a wire at `baud`, the first `phase` ms after a polling tick.
    TrendCounts pollOnTheWire(int baud, std::int64_t phase, client::Milliseconds interval) {
        comm.CloseComm();
        EXPECT_EQ(comm.OpenComm(1, baud, 0, 0), cComm::Opened);
        wire = client::LineSettings{baud};
        polled.line = *wire;
        EXPECT_EQ(poller.shortestInterval(), TrendPoller::ShortestInterval({baud}));
        run(phase);
        poller.start(interval);
        run(40 * interval.count() - 10);
        poller.stop();
        const TrendCounts polledCounts = counts;
        run(3000);  // what is still on the line
        return polledCounts;
    }
    std::vector<modbus::Request> requestsWritten() const {
        std::vector<modbus::Request> requests;
        // Dereferenced unchecked, so a frame that does not decode is a broken test and not a case
        // to handle.
        for (const ByteArray& frame : lib.written) requests.push_back(*modbus::decodeRequest(frame));
        return requests;
    }

    FakeLinkHost host;
    RecordingMessenger messenger;
    CommandLink link{comm, Timer1, replyWait, host, messenger};
    SharedLine line{comm, poll, clock};
    // Empty while the line may be used, otherwise the reason it may not. The poller's window asks
    // for it at each call, so a test can change it in the middle of a run.
    std::optional<std::string> why;
    tools::TrendModule polled{"COM1", 7, {}};
    std::optional<client::LineSettings> wire;
    std::vector<std::pair<modbus::Request, ByteArray>> shown;
    std::vector<std::string> monitor;
    // Declared after the objects its callbacks use, so it is destroyed before them.
    TrendPoller poller{line, std::make_unique<FakeTimer>(clock),
                       TrendPoller::Window{
                           .unavailable = [this] { return why; },
                           .module = [this] { return std::optional(polled); },
                           .showOnPanels =
                               [this](const modbus::Request& r, const ByteArray& reply) {
                                   shown.push_back({r, reply});
                               },
                           .monitor = [this](const std::string& text) { monitor.push_back(text); },
                           .wallTime = [] { return std::chrono::system_clock::time_point{}; },
                       }};

    std::vector<TrendSample> samples;
    TrendCounts counts;
    int stops = 0;
    bool silent = false;
    // How many of lib.written already have a reply scheduled.
    std::size_t served = 0;
    std::vector<std::pair<std::int64_t, ByteArray>> due;

  private:
    // Last of the members, so they are destroyed first: the subscriptions end before the lists
    // they write to and the poller they listen to.
    Connection samples_, counts_, stopped_;
};

TEST_F(Trend, ReadsTheChannelsThenTheModuleAtEachBeatAndShowsThemOnThePanels) {
    poller.start(std::chrono::milliseconds(1000));
    // Stops between two beats: the third has its 40 ms of replies behind it and the fourth is not
    // due before 3000 ms.
    run(2500);
    ASSERT_EQ(samples.size(), 3u) << "at 0, 1000 and 2000 ms";
    const TrendSample& s = samples.back();
    EXPECT_EQ(s.celsius[0], 20.0);
    EXPECT_EQ(s.celsius[1], 20.1);
    EXPECT_EQ(s.celsius[2], std::nullopt) << "the fault mark is a gap, not -204.8";
    EXPECT_EQ(s.celsius[7], 20.7);
    EXPECT_EQ(s.celsius[8], 31.2);
    EXPECT_EQ(s.module, polled) << "each sample names the module it was read from";

    const std::vector<modbus::Request> beat = {modbus::Read(7, registers::Temperatures.address, 8),
                                               modbus::Read(7, registers::ModuleTemperature.address, 1)};
    const std::vector<modbus::Request> written = requestsWritten();
    // Three beats of two requests each.
    ASSERT_EQ(written.size(), 6u);
    EXPECT_EQ(std::vector(written.begin(), written.begin() + 2), beat);
    ASSERT_EQ(shown.size(), 6u);
    EXPECT_EQ(shown[0].first, beat[0]);
    EXPECT_EQ(shown[1].first, beat[1]);
    // The counters not named are zero: no timeout, no bad reply and no skipped beat.
    EXPECT_EQ(counts, (TrendCounts{.samples = 3}));
    EXPECT_TRUE(monitor.empty()) << "the polls stay out of the monitor unless asked";
    EXPECT_TRUE(host.monitor.empty());
}

TEST_F(Trend, APanelPressInTheMiddleOfAPollIsServedBetweenItsRequests) {
    poller.start(std::chrono::milliseconds(1000));
    run(10);  // the channels' read is on the line
    // The pending kind is set before the frame is sent; it is what the reply is handed to the host
    // with further down.
    link.setPendingCmd(PanelKind);
    link.SendCommand(PanelRead);
    ASSERT_EQ(lib.written.size(), 1u) << "the panel's frame waits";
    // Less than a second in total, so the frames below belong to the first beat and the panel.
    run(900);
    const std::vector<modbus::Request> written = requestsWritten();
    ASSERT_EQ(written.size(), 3u);
    EXPECT_EQ(written[0].address, registers::Temperatures.address);
    EXPECT_EQ(written[1], modbus::Read(1, 0x0001, 1)) << "right after the poll's request";
    EXPECT_EQ(written[2].address, registers::ModuleTemperature.address) << "after the panel took its reply";
    // Just the one entry: the replies to the poll's own reads do not reach the panels' decoder.
    EXPECT_EQ(host.decoded, (std::vector<FakeLinkHost::Decode>{{PanelKind, replyTo(lib.written[1])}}));
    ASSERT_EQ(samples.size(), 1u);
    EXPECT_EQ(samples[0].celsius[8], 31.2);
    // The panel's reply came in the middle of the poll and was not mistaken for the poll's.
    EXPECT_EQ(counts.badReplies, 0);
}

TEST_F(Trend, RepliesThatNeverComeAreCountedAndBeatsMeanwhileSkipped) {
    silent = true;
    poller.start(std::chrono::milliseconds(200));
    run(1000);  // both reads wait 500 ms each
    // A beat without answers still gives a sample, so the curves get a gap there and not a line
    // drawn across.
    ASSERT_EQ(samples.size(), 1u);
    for (const auto& value : samples[0].celsius) EXPECT_EQ(value, std::nullopt);
    // The channels' read runs out at 500 ms and the module's at 1000 ms; the second is sent
    // although the first failed.
    EXPECT_EQ(counts.timeouts, 2);
    EXPECT_EQ(counts.skipped, 4) << "beats at 200, 400, 600 and 800 ms";
    EXPECT_TRUE(shown.empty());

    silent = false;
    // Long enough for the next beats to be answered; the last sample is the one that counts.
    run(1000);
    EXPECT_EQ(samples.back().celsius[0], 20.0) << "it carries on when the module answers again";
}

// Polls for 40 beats of `interval` at `baud`, the first `phase` ms after a polling tick of the port.
TEST_F(Trend, ShowsItsFramesInTheMonitorWhenAsked) {
    poller.setMonitored(true);
    poller.start(std::chrono::milliseconds(1000));
    run(500);
    // One beat: two requests and their two replies, in the order they crossed the line.
    ASSERT_EQ(monitor.size(), 4u);
    EXPECT_EQ(monitor[0], "发送: \r\n" + Module1::GetHEXString(lib.written[0]));
    EXPECT_EQ(monitor[1], "接收: \r\n" + Module1::GetHEXString(replyTo(lib.written[0])));
}

TEST_F(Trend, StopsBySelfWhenTheLineIsNoLongerAvailable) {
    poller.start(std::chrono::milliseconds(100));
    run(150);
    // Set at 150 ms, after the beat at 100 ms is finished, so it is the beat at 200 ms that finds
    // the line gone.
    why = "串口未打开";
    run(100);
    EXPECT_FALSE(poller.running());
    // Reported once, though further beats would have fallen due.
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(poller.unavailable(), "串口未打开");
    const std::size_t written = lib.written.size();
    run(1000);
    EXPECT_EQ(lib.written.size(), written);
}

// A worker thread's requests on the window's line: served by the window's thread between the panels'.
class WorkerOnTheLine : public Trend {
  protected:
    // Serves the worker from this thread until it is done.
    void serveUntil(std::thread& worker, const std::atomic<bool>& done) {
        // processEvents carries out what the worker handed over, and run lets the reply arrive or
        // the time-out pass. Both are needed, as the fake clock stands still otherwise. The bound
        // of 10000 rounds ends the loop after 100 s of fake time.
        for (int i = 0; i < 10000 && !done; ++i) {
            QCoreApplication::processEvents();
            run(10);
        }
        worker.join();
    }

    // Taken while the fixture is built, which is on the thread that runs the test.
    std::thread::id windowThread = std::this_thread::get_id();
    std::vector<std::thread::id> setLineThreads;
    std::vector<client::LineSettings> linesSet;
    tools::WindowLine windowLine{line, tools::WindowLine::Window{
                                           .unavailable = [] { return std::nullopt; },
                                           .portName = [] { return std::string("COM1"); },
                                           .deviceName = [] { return std::string(); },
                                           .address = [] { return commission::Address{}; },
                                           .setLine =
                                               [this](const client::LineSettings& l) {
                                                   // Notes which thread it was called on, and refuses
                                                   // 1234 baud so that a test can see a refusal travel
                                                   // back to the worker.
                                                   setLineThreads.push_back(std::this_thread::get_id());
                                                   linesSet.push_back(l);
                                                   return l.baud != 1234;
                                               },
                                           .use = [](const commission::Address&) {},
                                       }};
};

TEST_F(WorkerOnTheLine, ItsRequestsAndLineChangesAreServedOnTheWindowsThread) {
    std::atomic<bool> done = false;
    std::vector<client::Answer> answers;
    std::vector<bool> taken;
    std::thread worker([&] {
        const auto transport = windowLine.transport({});
        client::Transport& t = *transport;
        // Blocks the worker until the window's thread has a reply or the time is up.
        answers.push_back(t.transact(modbus::Read(7, registers::ModuleTemperature.address, 1),
                                     std::chrono::milliseconds(500)));
        taken.push_back(t.setLine({19200, client::Parity::Even, client::StopBits::One}));
        taken.push_back(t.setLine({1234}));
        silent = true;
        answers.push_back(t.transact(modbus::Read(7, registers::ModuleTemperature.address, 1),
                                     std::chrono::milliseconds(300)));
        // Set last: after it the loop ends, and the join makes the worker's lists readable here.
        done = true;
    });
    serveUntil(worker, done);
    ASSERT_EQ(answers.size(), 2u);
    // The register as it was sent, 312, not yet turned into 31.2 °C.
    EXPECT_EQ(answers[0], (client::Answer{modbus::Values{7, {312}}}));
    EXPECT_EQ(answers[1], (client::Answer{client::Timeout{}}));
    EXPECT_EQ(taken, (std::vector<bool>{true, false}));
    // The refused line counts too: it was asked for before it was turned down.
    EXPECT_EQ(linesSet.size(), 2u);
    for (const auto id : setLineThreads) EXPECT_EQ(id, windowThread);
    // One frame for each transact, the unanswered one included; changing the line writes nothing.
    EXPECT_EQ(lib.written.size(), 2u);
}

TEST_F(WorkerOnTheLine, CloseReleasesAWaitingWorkerAndRefusesWhatComesAfter) {
    std::atomic<bool> waiting = false, done = false;
    std::vector<client::Answer> answers;
    std::thread worker([&] {
        // Set before the request is made, so close may come just before it or while it waits. Both
        // have to end in Timeout, which is why the checks do not depend on the timing.
        waiting = true;
        const auto transport = windowLine.transport({});
        client::Transport& t = *transport;
        answers.push_back(t.transact(modbus::Read(7, 5, 1), std::chrono::milliseconds(500)));
        // Made after the first was released by close, so this one meets a line already closed and
        // must return at once instead of waiting for a thread that no longer serves.
        answers.push_back(t.transact(modbus::Read(7, 5, 1), std::chrono::milliseconds(500)));
        done = true;
    });
    while (!waiting) std::this_thread::yield();
    windowLine.close();  // the window's thread never serves it
    worker.join();
    ASSERT_EQ(answers.size(), 2u);
    for (const auto& a : answers) EXPECT_EQ(a, (client::Answer{client::Timeout{}}));
    // Gives work that is still queued its chance to run: it must find the line closed and write
    // nothing.
    QCoreApplication::processEvents();
    run(1000);
    EXPECT_TRUE(lib.written.empty()) << "work handed over before the close is dropped";
}

// A request made on the window's thread would wait for that very thread: it ends the program with a
// message instead of answering with a silent Timeout.
TEST_F(WorkerOnTheLine, ARequestOrLineChangeOnTheWindowsThreadIsALoudError) {
    // Runs the death test in a freshly started process instead of a mere fork, which is unreliable
    // when other threads may exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto transport = windowLine.transport({});
    // The text is matched against what the dying process prints to its error output.
    EXPECT_DEATH(transport->transact(modbus::Read(7, 5, 1), std::chrono::milliseconds(500)),
                 "on the window's thread");
    EXPECT_DEATH(transport->setLine({19200}), "on the window's thread");
    EXPECT_TRUE(linesSet.empty());
}
