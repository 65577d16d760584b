/*
 * Carries a worker's request to the window's thread and blocks the worker until an answer, a stop
 * request or close() arrives. Bridge wraps each transport call in onWindow(), which shares a
 * mutex-guarded Gate with the posted work. Giving up yields nullopt, which Bridge turns into false
 * or a timeout.
 */
#include "tools/WindowLine.h"

#include <QThread>

namespace tools {

WindowLine::WindowLine(SharedLine& line, Window window) : line_(line), window_(std::move(window)) {}

WindowLine::~WindowLine() { close(); }

// May run twice, as the destructor calls it again; the second call changes nothing.
void WindowLine::close() {
    std::lock_guard lock(gate_->mutex);
    gate_->closed = true;
    gate_->changed.notify_all();
}

std::unique_ptr<client::Transport> WindowLine::transport(std::stop_token stop) {
    return std::make_unique<Bridge>(*this, std::move(stop));
}

template <class T>
std::optional<T> WindowLine::onWindow(const std::stop_token& stop,
                                      std::function<void(std::function<void(T)> answer)> work) {
    if (QThread::currentThread() == windowThread_.thread())
        qFatal("WindowLine: a request made on the window's thread would wait for that thread itself");
    struct Call {
        std::optional<T> answer;
    };
    // Shared, not on the stack: an answer can arrive after the worker has given up, and must still
    // find its place to write.
    auto call = std::make_shared<Call>();
    std::shared_ptr<Gate> gate = gate_;
    {
        std::lock_guard lock(gate->mutex);
        if (gate->closed || stop.stop_requested()) return std::nullopt;
    }
    auto answer = [gate, call](T value) {
        std::lock_guard lock(gate->mutex);
        call->answer = std::move(value);
        gate->changed.notify_all();
    };
    windowThread_.post([gate, stop, work, answer] {
        // Work of a worker that has stopped waiting is dropped: it would change the line for nobody.
        if (std::lock_guard lock(gate->mutex); gate->closed || stop.stop_requested()) return;
        work(answer);
    });
    std::unique_lock lock(gate->mutex);
    // Also returns when stop is requested, with the answer still empty.
    gate->changed.wait(lock, stop, [&] { return call->answer || gate->closed; });
    return call->answer;
}

bool WindowLine::Bridge::setLine(const client::LineSettings& line) {
    WindowLine& owner = owner_;
    const auto taken = owner.onWindow<bool>(
        stop_, [&owner, line](std::function<void(bool)> answer) { answer(owner.window_.setLine(line)); });
    return taken.value_or(false);
}

client::Answer WindowLine::Bridge::transact(const modbus::Request& request, client::Milliseconds wait) {
    WindowLine& owner = owner_;
    // The work only queues the request and returns; the line's callback answers later, so the
    // window's thread stays free meanwhile.
    const auto answer = owner.onWindow<client::Answer>(stop_, [&owner, request, wait](auto answer) {
        owner.line_.request(
            {modbus::encode(request), modbus::ReplyLength, static_cast<std::uint32_t>(wait.count())},
            [request, answer](const SharedLine::Outcome& outcome) {
                answer(client::AnswerOf(request, outcome.reply));
            });
    });
    return answer.value_or(client::Answer{client::Timeout{}});
}

}  // namespace tools
