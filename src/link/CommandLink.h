// The main window's command path: a command text out to the line as a checked frame, and a collected
// reply, after the settle delay on the reply timer Timer1, in to the decoder of the pending kind when it
// answers the request sent. Every frame sent and every checked frame received is logged in the traffic
// monitor while the host allows it, with a line saying why a frame was not taken as the reply, and one
// when a request's wait has ended with no reply taken. A request awaits one reply: once it is taken, or
// the wait is over, a frame that comes is logged as awaited by nobody. When the port is shared with the
// window's tools, a frame waits for a tool's request on the line to end, and the line's frame ends and
// bytes are left to the tool meanwhile. On a line that echoes, the port object drops the echo; the
// monitor says so once, and says each collision (an echo that differs).
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "link/LinkHost.h"
#include "link/RequestSink.h"
#include "link/SharedLine.h"
#include "platform/ByteArray.h"
#include "platform/Event.h"
#include "platform/Messenger.h"
#include "platform/WindowTimer.h"
#include "protocol/Modbus.h"
#include "serial/cComm.h"

// The monitor's lines for a frame: "发送: " (or "发送失败: " when the line did not take it) and
// "接收: ", then the frame's hex text on the next line.
std::string SentLine(const ByteArray& frame, bool sent);
std::string ReceivedLine(const ByteArray& frame);

class CommandLink final : public RequestSink {
  public:
    // Timer1 keeps the interval its owner gives it (300 ms at creation, whatever a search set last);
    // replyWait is the link's own, for the wait for a reply (Waits.panelHold).
    CommandLink(cComm& oComm, WindowTimer& Timer1, WindowTimer& replyWait, LinkHost& host,
                Messenger& messenger);
    CommandLink(const CommandLink&) = delete;
    CommandLink& operator=(const CommandLink&) = delete;

    std::int32_t PendingCmd() const override { return pendingCmd_; }
    // A new kind awaits the reply to the request sent next.
    void setPendingCmd(std::int32_t kind) override;
    void SendCommand(const std::string& commandText) override;
    // Takes turns on the port with the window's tools (nullptr: the panels have it alone).
    void shareWith(SharedLine* line) { shared_ = line; }

    // The last reply taken from the port object, its check included.
    const ByteArray& RecvBuf() const { return recvBuf_; }

  private:
    void Send(const ByteArray& frame);
    void SayEchoes();
    bool ToolHasLine() const { return shared_ && shared_->toolHasLine(); }
    void oComm_OnComm();
    void Timer1_Timer();
    void ProcessReply();
    // The wait for the pending request's reply starts anew; it ends with its reply taken or after
    // Waits.panelHold, and then nothing awaits a reply.
    void restartWait();
    void endWait();
    void replyWait_Timer();
    // Why the frame collected is not the reply to the pending request; nothing when it is.
    std::optional<std::string> whyNotTaken() const;

    cComm& oComm_;
    WindowTimer& Timer1_;
    WindowTimer& replyWait_;
    LinkHost& host_;
    Messenger& messenger_;
    std::int32_t pendingCmd_ = kinds::LogOnly;
    // Sent since the kind was set, until its reply is taken or its wait is over.
    std::optional<modbus::Request> pendingRequest_;
    SharedLine* shared_ = nullptr;
    ByteArray recvBuf_;
    Connection frameEnd_;
    Connection settled_;
    Connection waited_;
    Connection echoed_;
    Connection collided_;
};
