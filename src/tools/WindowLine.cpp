#include "tools/WindowLine.h"

#include <QThread>

namespace tools {

WindowLine::WindowLine(SharedLine& line, Window window) : line_(line), window_(std::move(window)) {}

WindowLine::~WindowLine() { close(); }

void WindowLine::close() {
    std::lock_guard lock(gate_->mutex);
    gate_->closed = true;
    gate_->changed.notify_all();
}

template <class T>
std::optional<T> WindowLine::onWindow(std::function<void(std::function<void(T)> answer)> work) {
    if (QThread::currentThread() == windowThread_.thread()) return std::nullopt;
    struct Call {
        std::optional<T> answer;
    };
    auto call = std::make_shared<Call>();
    std::shared_ptr<Gate> gate = gate_;
    {
        std::lock_guard lock(gate->mutex);
        if (gate->closed) return std::nullopt;
    }
    auto answer = [gate, call](T value) {
        std::lock_guard lock(gate->mutex);
        call->answer = std::move(value);
        gate->changed.notify_all();
    };
    QMetaObject::invokeMethod(
        &windowThread_,
        [gate, work, answer] {
            if (std::lock_guard lock(gate->mutex); gate->closed) return;
            work(answer);
        },
        Qt::QueuedConnection);
    std::unique_lock lock(gate->mutex);
    gate->changed.wait(lock, [&] { return call->answer || gate->closed; });
    return call->answer;
}

bool WindowLine::Bridge::setLine(const client::LineSettings& line) {
    const auto taken = owner_.onWindow<bool>(
        [this, line](std::function<void(bool)> answer) { answer(owner_.window_.setLine(line)); });
    return taken.value_or(false);
}

client::Answer WindowLine::Bridge::transact(const modbus::Request& request, client::Milliseconds wait) {
    const auto answer = owner_.onWindow<client::Answer>([this, request, wait](auto answer) {
        owner_.line_.request(
            {modbus::encode(request), modbus::ReplyLength, static_cast<std::uint32_t>(wait.count())},
            [request, answer](const SharedLine::Outcome& outcome) {
                answer(client::AnswerOf(request, outcome.reply));
            });
    });
    return answer.value_or(client::Answer{client::Timeout{}});
}

}  // namespace tools
