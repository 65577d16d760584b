#include "tools/FakeToolLine.h"

FakeToolLine::FakeToolLine() { window = {{9600, client::Parity::None, client::StopBits::One}, 1}; }

void FakeToolLine::release() {
    holdFrom_.reset();
    for (const Pending& pending : std::exchange(held_, {})) answer(pending);
}

void FakeToolLine::serve(const Pending& pending) {
    if (holdFrom_ && arrived_++ >= *holdFrom_) return held_.push_back(pending);
    answer(pending);
}

void FakeToolLine::answer(const Pending& pending) {
    std::lock_guard lock(busy_);
    pending.answer.set_value(bus.transact(pending.request, pending.wait));
}

bool FakeToolLine::WorkerTransport::setLine(const client::LineSettings& line) {
    std::promise<bool> taken;
    QMetaObject::invokeMethod(
        &line_,
        [&] {
            std::lock_guard lock(line_.busy_);
            line_.linesSet.push_back(line);
            taken.set_value(line_.bus.setLine(line));
        },
        Qt::QueuedConnection);
    return taken.get_future().get();
}

client::Answer FakeToolLine::WorkerTransport::transact(const modbus::Request& request,
                                                       client::Milliseconds wait) {
    std::promise<client::Answer> answer;
    auto answered = answer.get_future();
    QMetaObject::invokeMethod(
        &line_,
        [&] {
            line_.serve({request, wait, answer});
        },
        Qt::QueuedConnection);
    return answered.get();
}

client::Milliseconds FakeToolLine::LockedClock::now() const {
    std::lock_guard lock(line_.busy_);
    return line_.clientClock_.now();
}

std::chrono::system_clock::time_point FakeToolLine::LockedClock::wallTime() const {
    std::lock_guard lock(line_.busy_);
    return line_.clientClock_.wallTime();
}

void FakeToolLine::LockedClock::sleepFor(client::Milliseconds duration) {
    std::lock_guard lock(line_.busy_);
    line_.clientClock_.sleepFor(duration);
}
