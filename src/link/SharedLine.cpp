#include "link/SharedLine.h"

#include <utility>

SharedLine::SharedLine(cComm& oComm, WindowTimer& pollTimer, TickCounter& ticks)
    : oComm_(oComm), ticks_(ticks) {
    // Subscribed after the port object's own poll (made at InitObject) and after the command path's frame
    // end: on a shared tick the port has read first, and the command path has asked toolHasLine() before
    // this ends a tool's request.
    polled_ = pollTimer.Tick.subscribe([this] { onPoll(); });
    frameEnd_ = oComm_.OnComm.subscribe([this] { onFrameEnd(); });
}

SharedLine::~SharedLine() {
    panelFrames_.clear();  // the command path goes with the window: nothing more is sent
    cancelAll();
}

void SharedLine::request(Request request, Done done) {
    queue_.push_back({std::move(request), std::move(done)});
    if (!current_ && !panelsHoldLine()) startNext();
}

void SharedLine::cancelAll() {
    auto cancelled = std::exchange(queue_, {});
    if (current_) cancelled.push_front(*std::exchange(current_, std::nullopt));
    frameEndDue_ = false;
    lent_ = false;
    sendPanelFrames();
    for (const Queued& q : cancelled) q.done({});
}

bool SharedLine::toolHasLine() const { return current_ || (frameEndDue_ && oComm_.DataLen() == 0); }

void SharedLine::lend(bool lent) {
    lent_ = lent;
    if (lent_ || current_) return;
    sendPanelFrames();
}

void SharedLine::afterTool(std::function<void()> send) {
    if (current_ || lent_)
        panelFrames_.push_back(std::move(send));
    else
        send();
}

void SharedLine::panelActive() {
    panelsHold_ = true;
    panelSince_ = ticks_.GetTickCount();
}

void SharedLine::panelDone() {
    panelsHold_ = false;
    if (!current_) startNext();
}

bool SharedLine::panelsHoldLine() const { return panelsHold_ && since(panelSince_) < PanelHoldMs; }

void SharedLine::onPoll() {
    if (!current_) {
        if (!queue_.empty() && !panelsHoldLine()) startNext();
        return;
    }
    const ByteArray got = oComm_.Collected();
    const std::uint32_t elapsed = since(sentAt_);
    if (got.empty()) {
        if (elapsed >= current_->request.waitMs) finish(false);
        return;
    }
    const auto length = current_->request.replyLength(got);
    if ((length && got.size() >= *length) || elapsed >= current_->request.waitMs + ReplyLimitMs) finish(true);
}

// A frame end with nothing collected is that of a reply already taken at its length.
void SharedLine::onFrameEnd() {
    if (oComm_.DataLen() == 0) {
        frameEndDue_ = false;
        return;
    }
    if (current_) finish(true);
}

void SharedLine::startNext() {
    if (queue_.empty()) return;
    current_ = std::move(queue_.front());
    queue_.pop_front();
    if (oComm_.DataLen() > 0) oComm_.GetData();  // what nobody awaits would be taken for the reply
    const bool sent = oComm_.PortOpen() && oComm_.SendData(current_->request.frame);
    sentAt_ = ticks_.GetTickCount();
    if (!sent) {
        Queued failed = *std::exchange(current_, std::nullopt);
        failed.done({});
        startNext();
    }
}

// The panels' frames that waited go out first, so that they are served before the tool's next request.
void SharedLine::finish(bool taken) {
    Queued ended = *std::exchange(current_, std::nullopt);
    Outcome outcome{true, {}};
    if (taken && oComm_.DataLen() > 0) {
        outcome.reply = oComm_.GetData();
        frameEndDue_ = true;
    }
    if (!lent_) sendPanelFrames();
    ended.done(outcome);
    if (!current_ && !panelsHoldLine()) startNext();
}

void SharedLine::sendPanelFrames() {
    for (auto send : std::exchange(panelFrames_, {})) send();
}
