// The window's port shared by the panels' command path and the window's tools, one request on the line
// at a time. A frame of the panels keeps the line until its reply has been taken, or until the panels
// have been quiet on it for PanelHoldMs; a tool's request waits for that, then holds the line until its
// reply has come whole (its length known from its first bytes), its frame has ended, or its wait has
// passed with nothing. A panel frame sent while a tool's request is on the line goes out right after it,
// and one sent while a tool has the port at other line settings once the tool has given them back.
// Tool requests go out in the order they were made.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>

#include "platform/ByteArray.h"
#include "platform/Event.h"
#include "platform/TickCounter.h"
#include "platform/WindowTimer.h"
#include "protocol/LineWaits.h"
#include "serial/cComm.h"

class SharedLine {
  public:
    // Waits.panelHold and Waits.replyLimit, in the tick counter's terms.
    static constexpr auto PanelHoldMs = static_cast<std::uint32_t>(Waits.panelHold.count());
    static constexpr auto ReplyLimitMs = static_cast<std::uint32_t>(Waits.replyLimit.count());

    struct Request {
        ByteArray frame;  // check included
        // The reply's length from its first bytes; nothing while it cannot be told yet.
        std::function<std::optional<std::size_t>(const ByteArray&)> replyLength;
        std::uint32_t waitMs = 500;  // for the first byte, from the request's going out
    };
    struct Outcome {
        bool sent = false;  // the line took the whole frame
        ByteArray reply;    // what came back; empty when nothing did
    };
    using Done = std::function<void(const Outcome&)>;

    // Looks at the port after each of its polls: pollTimer is the port object's own timer.
    SharedLine(cComm& oComm, WindowTimer& pollTimer, TickCounter& ticks);
    ~SharedLine();
    SharedLine(const SharedLine&) = delete;
    SharedLine& operator=(const SharedLine&) = delete;

    // Puts the request on the line when it is free, else in the queue; `done` is called once.
    void request(Request request, Done done);
    // Ends every tool request now with nothing, and the lending (the port closes, the window goes).
    void cancelAll();
    std::size_t pending() const { return queue_.size() + (current_ ? 1 : 0); }
    // A tool has set the port to other line settings than the panels': their frames wait until it is
    // given back (lent false), and so does the trend.
    void lend(bool lent);
    bool lent() const { return lent_; }

    // --- for the command path ---
    // True while a tool's request holds the line, or the end of a frame it has already taken is due:
    // such a frame end and the bytes on the line are the tool's.
    bool toolHasLine() const;
    // Runs `send` once the tool's request on the line has ended and the line is not lent.
    void afterTool(std::function<void()> send);
    // The panels sent a frame or saw one end: they keep the line for PanelHoldMs from now.
    void panelActive();
    // The panels took their reply: the line is free.
    void panelDone();

  private:
    struct Queued {
        Request request;
        Done done;
    };
    void onPoll();
    void onFrameEnd();
    void startNext();
    void finish(bool taken);
    void sendPanelFrames();
    bool panelsHoldLine() const;
    std::uint32_t since(std::uint32_t tick) const { return ticks_.GetTickCount() - tick; }

    cComm& oComm_;
    TickCounter& ticks_;
    std::deque<Queued> queue_;
    std::optional<Queued> current_;
    std::uint32_t sentAt_ = 0;
    bool frameEndDue_ = false;  // a reply was taken at its length before the port saw its frame end
    bool panelsHold_ = false;
    bool lent_ = false;
    std::uint32_t panelSince_ = 0;
    std::deque<std::function<void()>> panelFrames_;
    Connection polled_;
    Connection frameEnd_;
};
