/*
 * Carries a worker's bus calls to the window's thread and back. WorkerTransport posts each call
 * there and blocks until its answer is set or a stop is requested. Bus requests pass through
 * serve(), which answers or holds them, while line settings are never held. The bus and its clock
 * are used under busy_, since the worker's pauses run on its own thread.
 */
#include "tools/FakeToolLine.h"

FakeToolLine::FakeToolLine() { window = {{9600, client::Parity::None, client::StopBits::One}, 1}; }

std::unique_ptr<client::Transport> FakeToolLine::transport(std::stop_token stop) {
    return std::make_unique<WorkerTransport>(*this, std::move(stop));
}

// Lifts the hold and empties held_ before answering, in order of arrival. A request whose worker
// has stopped meanwhile still reaches the bus.
void FakeToolLine::release() {
    holdFrom_.reset();
    for (const Pending& pending : std::exchange(held_, {})) answer(pending);
}

void FakeToolLine::serve(const Pending& pending) {
    // With arrived_ at 0, holdFrom(3) lets requests 0, 1 and 2 through and holds the fourth. Only
    // requests made under a hold are counted.
    if (holdFrom_ && arrived_++ >= *holdFrom_) return held_.push_back(pending);
    answer(pending);
}

void FakeToolLine::answer(const Pending& pending) {
    std::lock_guard lock(busy_);
    pending.call->set(bus.transact(pending.request, pending.wait));
}

bool FakeToolLine::WorkerTransport::setLine(const client::LineSettings& line) {
    auto call = std::make_shared<Call<bool>>();
    FakeToolLine& owner = line_;  // the call may be served after this transport has gone
    owner.windowThread_.post([&owner, stop = stop_, line, call] {
        if (stop.stop_requested()) return;  // as the window drops a stopped worker's work
        std::lock_guard lock(owner.busy_);
        owner.linesSet.push_back(line);
        call->set(owner.bus.setLine(line));
    });
    return call->wait(stop_).value_or(false);
}

client::Answer FakeToolLine::WorkerTransport::transact(const modbus::Request& request,
                                                       client::Milliseconds wait) {
    auto call = std::make_shared<Call<client::Answer>>();
    FakeToolLine& owner = line_;
    owner.windowThread_.post([&owner, stop = stop_, request, wait, call] {
        if (!stop.stop_requested()) owner.serve({request, wait, call});
    });
    // A stop that comes before the answer looks like a timeout to the caller.
    return call->wait(stop_).value_or(client::Timeout{});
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
