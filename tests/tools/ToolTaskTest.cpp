/*
 * Tests the background task behind the tool dialogs, and the clock and transport wrappers that let
 * it be cancelled. The wrappers are tried alone, each sharing an atomic flag with the test.
 * ToolTask is then run on the fake line: its work runs on a worker thread, while its requests and
 * posted functions are served by the window's thread, here the test's own, whenever eventually()
 * or processEvents() runs. The tests follow a task that completes, one that is cancelled and one
 * that is destroyed.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include "protocol/Registers.h"
#include "tools/DialogTesting.h"
#include "tools/FakeToolLine.h"
#include "tools/ToolTask.h"

using client::Milliseconds;
using tools::ToolTask;

namespace {
// Addressed to station 1, where ToolTaskTest puts its module.
const modbus::Request Probe =
    modbus::Read(1, registers::StationAddress.address, registers::StationAddress.count);

// Pauses on the fake clock, slice by slice, and cancels the task after a number of slices.
class SlicedClock final : public client::Clock {
  public:
    SlicedClock(FakeClock& clock, std::atomic<bool>& cancel, std::size_t cancelAfter)
        : clock_(clock), cancel_(cancel), cancelAfter_(cancelAfter) {}
    Milliseconds now() const override { return Milliseconds(clock_.now()); }
    std::chrono::system_clock::time_point wallTime() const override { return {}; }
    // Takes no real time: the pause is recorded and the fake clock moved on. `slices` grows over
    // all calls, so the count that triggers the cancel does too, and the flag is set just after
    // that slice has passed.
    void sleepFor(Milliseconds d) override {
        slices.push_back(d);
        clock_.advance(d.count());
        if (slices.size() == cancelAfter_) cancel_ = true;
    }
    std::vector<Milliseconds> slices;

  private:
    FakeClock& clock_;
    std::atomic<bool>& cancel_;
    std::size_t cancelAfter_;
};

// Answers each request at once with a value, so a Timeout seen through the wrapper must be the
// wrapper's own.
class RecordingTransport final : public client::Transport {
  public:
    bool setLine(const client::LineSettings& line) override {
        lines.push_back(line);
        return true;
    }
    client::Answer transact(const modbus::Request&, Milliseconds) override {
        ++requests;
        return modbus::Values{1, {1}};
    }
    std::vector<client::LineSettings> lines;
    int requests = 0;
};
}  // namespace

TEST(CancellableClock, APauseRunsInFullUntilCancelledAndThenEndsWithinASlice) {
    FakeClock fake;
    std::atomic<bool> cancelled = false;
    // The first pause takes three slices, so a limit of five is reached in the second slice of the
    // next pause.
    SlicedClock inner(fake, cancelled, 5);
    tools::CancellableClock clock(inner, cancelled);
    clock.sleepFor(Milliseconds(50));
    EXPECT_EQ(fake.now(), 50);
    EXPECT_EQ(inner.slices.size(), 3u);
    for (Milliseconds slice : inner.slices) EXPECT_LE(slice, tools::CancellableClock::Slice);

    const std::int64_t longPause = fake.now();
    clock.sleepFor(Milliseconds(60000));
    // Two full slices pass out of the 60000 ms asked for: the flag is looked at between slices, so
    // a pause can overrun a cancel by one slice at most.
    EXPECT_EQ(fake.now() - longPause, 2 * tools::CancellableClock::Slice.count())
        << "cancelled in its second slice";
    clock.sleepFor(Milliseconds(1000));
    EXPECT_EQ(inner.slices.size(), 5u) << "no pause once cancelled";
}

TEST(CancellableTransport, OnceCancelledSendsNothingButStillSetsTheLine) {
    RecordingTransport line;
    std::atomic<bool> cancelled = false;
    tools::CancellableTransport transport(line, cancelled);
    EXPECT_TRUE(std::holds_alternative<modbus::Values>(transport.transact(Probe, Milliseconds(50))));
    cancelled = true;
    EXPECT_EQ(transport.transact(Probe, Milliseconds(50)), client::Answer(client::Timeout{}));
    EXPECT_EQ(line.requests, 1);
    // Setting the line must still work after a cancel, or a cancelled scan could not put the
    // window's settings back.
    EXPECT_TRUE(transport.setLine({19200}));
    EXPECT_EQ(line.lines, (std::vector<client::LineSettings>{{19200}}));
}

class ToolTaskTest : public ::testing::Test {
  protected:
    ToolTaskTest() { line.bus.add(1); }
    FakeToolLine line;
};

TEST_F(ToolTaskTest, WhatTheWorkPostsRunsOnTheWindowsThreadInOrderBeforeFinished) {
    ToolTask task(line);
    std::vector<int> seen;
    bool onWindowsThread = true;
    std::optional<bool> finished;
    std::size_t seenAtFinish = 0;
    // Records how many posted functions had run when the signal came; the size of `seen` at the
    // end of the test would not show the order.
    QObject::connect(&task, &ToolTask::finished, [&](bool cancelled) {
        finished = cancelled;
        seenAtFinish = seen.size();
    });
    ASSERT_TRUE(task.start([&](ToolTask& t) {
        for (int i = 0; i < 100; ++i) {
            t.transport().transact(Probe, Milliseconds(50));
            // `i` is captured by value, because the function runs later on the other thread, when
            // the loop has moved on or ended.
            t.post([&, i] {
                seen.push_back(i);
                onWindowsThread =
                    onWindowsThread && QThread::currentThread() == QCoreApplication::instance()->thread();
            });
        }
    }));
    // This wait also serves the events that the worker's requests and posts depend on; without it
    // the work would stay at its first request.
    ASSERT_TRUE(eventually([&] { return finished.has_value(); }));
    EXPECT_FALSE(*finished);
    EXPECT_FALSE(task.running());
    EXPECT_EQ(seenAtFinish, 100u);
    EXPECT_TRUE(onWindowsThread);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(seen[i], i);
    EXPECT_EQ(line.bus.requests.size(), 100u);
}

TEST_F(ToolTaskTest, ACancelLetsTheRequestOnTheLineEndAndSendsNoOther) {
    ToolTask task(line);
    line.holdFrom(0);
    std::optional<bool> finished;
    std::vector<client::Answer> answers;
    QObject::connect(&task, &ToolTask::finished, [&](bool cancelled) { finished = cancelled; });
    ASSERT_TRUE(task.start([&](ToolTask& t) {
        // The worker fills `answers`, and the test reads them only after the finished signal, so
        // no lock is needed.
        for (int i = 0; i < 3; ++i) answers.push_back(t.transport().transact(Probe, Milliseconds(50)));
    }));
    ASSERT_TRUE(eventually([&] { return line.held() == 1; }));
    EXPECT_FALSE(task.start([](ToolTask&) {})) << "one task at a time";
    // Cancelled while the request is still held; if it were released first, the second request
    // might go out before the flag was set.
    task.cancel();
    line.release();
    ASSERT_TRUE(eventually([&] { return finished.has_value(); }));
    EXPECT_TRUE(*finished);
    EXPECT_EQ(line.bus.requests.size(), 1u);
    // A cancel does not break off the work: its loop runs to the end, and the two requests left
    // return a Timeout at once without reaching the line.
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_TRUE(std::holds_alternative<modbus::Values>(answers[0])) << "the request on the line is answered";
    EXPECT_EQ(answers[1], client::Answer(client::Timeout{}));
}

// The window answers the request the worker waits for only while its thread serves events. A task that
// goes does not serve them: its worker stops waiting, returns, and is joined; what it posted never runs,
// and the request held is answered later for nobody.
TEST_F(ToolTaskTest, DestroyedWhileItsWorkWaitsForTheWindowItEndsWithoutServingTheWindow) {
    auto task = std::make_unique<ToolTask>(line);
    line.holdFrom(0);
    bool postedRan = false;
    std::vector<client::Answer> answers;
    task->start([&](ToolTask& t) {
        answers.push_back(t.transport().transact(Probe, Milliseconds(50)));
        // Posted after the wait has been given up, when the task is already being destroyed, so it
        // must be dropped.
        t.post([&] { postedRan = true; });
        answers.push_back(t.transport().transact(Probe, Milliseconds(50)));
    });
    ASSERT_TRUE(eventually([&] { return line.held() == 1; }));
    bool served = false;
    QTimer::singleShot(0, [&] { served = true; });
    {
        Watchdog deadlock(std::chrono::seconds(60));
        // The worker has been joined when this returns, so `answers` can be read below without a
        // lock.
        task.reset();
    }
    EXPECT_FALSE(served) << "no event loop ran in the task's end";
    // The first request was on the line and still returns a Timeout, since its answer could come
    // only from the thread that is busy destroying the task.
    EXPECT_EQ(answers, (std::vector<client::Answer>(2, client::Timeout{})));
    line.release();
    // Serves what is now waiting: the timer, the released request, and the posted function if it
    // had been kept.
    QCoreApplication::processEvents();
    EXPECT_TRUE(served);
    EXPECT_FALSE(postedRan) << "nothing posted reaches a task that has gone";
    EXPECT_EQ(line.bus.requests.size(), 1u) << "only the request that was on the line";
}
