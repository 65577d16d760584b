#include "link/CommandLink.h"

#include "link/Module1.h"

CommandLink::CommandLink(cComm& oComm, WindowTimer& Timer1, LinkHost& host, Messenger& messenger)
    : oComm_(oComm), Timer1_(Timer1), host_(host), messenger_(messenger) {
    frameEnd_ = oComm_.OnComm.subscribe([this] { oComm_OnComm(); });
    // A search engine borrows Timer1 and re-arms it at the end of each of its ticks; this handler stops
    // the timer on every tick. Events call their handlers in subscription order, and this subscription is
    // made with the window, before any engine exists, so on a shared tick the stop here always runs
    // before the engine's re-arm and never undoes it.
    settled_ = Timer1_.Tick.subscribe([this] { Timer1_Timer(); });
}

void CommandLink::SendCommand(const std::string& commandText) {
    const auto bytes = Module1::GetByteArrForHexString(commandText, " ");
    if (!bytes) return;  // not a command text: nothing can be sent
    const ByteArray frame = Module1::WithCRC(*bytes);

    if (!oComm_.PortOpen()) {
        messenger_.show({"串口未打开!", "", MessageIcon::Information});
        return;
    }
    oComm_.SendData(frame);
    if (host_.AllowMonitor()) host_.AppendMonitor("发送: \r\n" + Module1::GetHEXString(frame));
}

// Each frame end starts the full settle delay anew, so a reply that comes in several bursts is taken
// whole once the line has stayed quiet for the delay.
void CommandLink::oComm_OnComm() {
    if (pendingCmd_ == Searching) return;
    Timer1_.stop();
    Timer1_.start();
}

void CommandLink::Timer1_Timer() {
    Timer1_.stop();
    if (pendingCmd_ != Searching) ProcessReply();
}

// Any reply with a valid check goes to the decoder of the pending kind, as it came: its station,
// function code and exception flag are the decoder's business. A decoder that fails leaves the rest of
// the reply undecoded; the reply is logged all the same.
void CommandLink::ProcessReply() {
    recvBuf_ = oComm_.GetData();
    if (recvBuf_.size() < 2) return;
    if (!Module1::CheckCRC(recvBuf_, recvBuf_.size())) return;
    if (pendingCmd_ != LogOnly) {
        try {
            host_.DecodeReply(pendingCmd_, recvBuf_);
        } catch (...) {
            // what the decoder had not shown yet stays unshown
        }
    }
    if (host_.AllowMonitor()) host_.AppendMonitor("接收: \r\n" + Module1::GetHEXString(recvBuf_));
}
