// The main window's command path: a command text out to the line as a checked frame, and a collected
// reply, after the settle delay on the reply timer Timer1, in to the decoder of the pending kind. Every
// frame sent and every accepted reply is logged in the traffic monitor while the host allows it.
#pragma once
#include <cstdint>
#include <string>

#include "link/LinkHost.h"
#include "link/RequestSink.h"
#include "platform/ByteArray.h"
#include "platform/Event.h"
#include "platform/Messenger.h"
#include "platform/WindowTimer.h"
#include "serial/cComm.h"

class CommandLink final : public RequestSink {
  public:
    // Timer1 keeps the interval its owner gives it (300 ms at creation, whatever a search set last).
    CommandLink(cComm& oComm, WindowTimer& Timer1, LinkHost& host, Messenger& messenger);
    CommandLink(const CommandLink&) = delete;
    CommandLink& operator=(const CommandLink&) = delete;

    std::int32_t PendingCmd() const override { return pendingCmd_; }
    void setPendingCmd(std::int32_t kind) override { pendingCmd_ = kind; }
    void SendCommand(const std::string& commandText) override;

    // The last reply taken from the port object, its check included.
    const ByteArray& RecvBuf() const { return recvBuf_; }

  private:
    static constexpr std::int32_t Searching = -1;
    static constexpr std::int32_t LogOnly = 0;

    void oComm_OnComm();
    void Timer1_Timer();
    void ProcessReply();

    cComm& oComm_;
    WindowTimer& Timer1_;
    LinkHost& host_;
    Messenger& messenger_;
    std::int32_t pendingCmd_ = 0;
    ByteArray recvBuf_;
    Connection frameEnd_;
    Connection settled_;
};
