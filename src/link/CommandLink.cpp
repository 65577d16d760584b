#include "link/CommandLink.h"

#include "link/Module1.h"
#include "platform/Texts.h"
#include "protocol/LineWaits.h"

namespace {
// The monitor lines that say why a checked frame was not taken as the reply.
constexpr const char* NoRequest = TMX_TEXT("CommandLink", "未采用: 没有等待回复的请求");
// The line's echo: said once when the port object first drops one, and for each echo that differs.
constexpr const char* EchoDropped = TMX_TEXT("CommandLink", "线路回显: 适配器送回发送的字节, 回显已略去");
constexpr const char* EchoCollided = TMX_TEXT("CommandLink", "总线冲突: 线路回显与发送不符, 应答未解码");

const char* notAReplyLine(modbus::NotAReply why) {
    using modbus::NotAReply;
    switch (why) {
        case NotAReply::TooShort:
            return TMX_TEXT("CommandLink", "未采用: 帧过短");
        case NotAReply::TooLong:
            return TMX_TEXT("CommandLink", "未采用: 帧过长");
        case NotAReply::BadCheck:
            return TMX_TEXT("CommandLink", "未采用: 校验错误");
        case NotAReply::OtherStation:
            return TMX_TEXT("CommandLink", "未采用: 站地址不符");
        case NotAReply::OtherFunction:
            return TMX_TEXT("CommandLink", "未采用: 功能码不符");
        case NotAReply::ByteCountMismatch:
            return TMX_TEXT("CommandLink", "未采用: 字节数不符");
        case NotAReply::EchoDiffers:
            return TMX_TEXT("CommandLink", "未采用: 回显不符");
        case NotAReply::Collision:
            return TMX_TEXT("CommandLink", "未采用: 总线冲突 (线路回显与发送不符)");
    }
    return TMX_TEXT("CommandLink", "未采用");
}
}  // namespace

std::string SentLine(const ByteArray& frame, bool sent) {
    return (sent ? texts::Tr("CommandLink", "发送: ") : texts::Tr("CommandLink", "发送失败: ")) + "\r\n" +
           Module1::GetHEXString(frame);
}

std::string ReceivedLine(const ByteArray& frame) {
    return texts::Tr("CommandLink", "接收: ") + "\r\n" + Module1::GetHEXString(frame);
}

CommandLink::CommandLink(cComm& oComm, WindowTimer& Timer1, WindowTimer& replyWait, LinkHost& host,
                         Messenger& messenger)
    : oComm_(oComm), Timer1_(Timer1), replyWait_(replyWait), host_(host), messenger_(messenger) {
    frameEnd_ = oComm_.OnComm.subscribe([this] { oComm_OnComm(); });
    // A search engine borrows Timer1 and re-arms it at the end of each of its ticks; this handler stops
    // the timer on every tick. Events call their handlers in subscription order, and this subscription is
    // made with the window, before any engine exists, so on a shared tick the stop here always runs
    // before the engine's re-arm and never undoes it.
    settled_ = Timer1_.Tick.subscribe([this] { Timer1_Timer(); });
    replyWait_.stop();
    replyWait_.setInterval(static_cast<int>(Waits.panelHold.count()));
    waited_ = replyWait_.Tick.subscribe([this] { replyWait_Timer(); });
    SayEchoes();
}

void CommandLink::setPendingCmd(std::int32_t kind) {
    pendingCmd_ = kind;
    endWait();
}

void CommandLink::SayEchoes() {
    const auto say = [this](const char* line) {
        return [this, line] {
            if (host_.AllowMonitor()) host_.AppendMonitor(texts::Tr("CommandLink", line));
        };
    };
    echoed_ = oComm_.OnEcho.subscribe(say(EchoDropped));
    collided_ = oComm_.OnCollision.subscribe(say(EchoCollided));
}

void CommandLink::SendCommand(const std::string& commandText) {
    const auto bytes = Module1::GetByteArrForHexString(commandText, " ");
    if (!bytes) return;  // not a command text: nothing can be sent
    const ByteArray frame = Module1::WithCRC(*bytes);
    pendingRequest_ = modbus::decodeRequest(frame);
    if (shared_)
        shared_->afterTool([this, frame] { Send(frame); });
    else
        Send(frame);
}

void CommandLink::Send(const ByteArray& frame) {
    if (!oComm_.PortOpen()) {
        endWait();
        messenger_.show({texts::Tr("CommandLink", "串口未打开!"), "", MessageIcon::Information});
        return;
    }
    // A frame the line did not take (an adapter pulled out) is logged as not sent, and awaits nothing.
    const bool sent = oComm_.SendData(frame);
    if (shared_) shared_->panelActive();
    if (sent)
        restartWait();
    else
        endWait();
    if (host_.AllowMonitor()) host_.AppendMonitor(SentLine(frame, sent));
}

// Each frame end starts the full settle delay anew, so a reply that comes in several bursts is taken
// whole once the line has stayed quiet for the delay.
void CommandLink::oComm_OnComm() {
    if (pendingCmd_ == kinds::Searching || ToolHasLine()) return;
    if (shared_) shared_->panelActive();
    restartWait();
    Timer1_.stop();
    Timer1_.start();
}

void CommandLink::Timer1_Timer() {
    Timer1_.stop();
    if (pendingCmd_ == kinds::Searching || ToolHasLine()) return;
    ProcessReply();
    if (shared_) shared_->panelDone();
}

// A checked frame goes to the decoder of the pending kind, as it came, when it answers the request sent:
// its station (any for station 0), its function or that function's exception, its byte count or its
// echo. A decoder that fails leaves the rest of the reply undecoded; the frame is logged all the same,
// and a frame not taken is logged with the reason.
void CommandLink::ProcessReply() {
    recvBuf_ = oComm_.GetData();
    if (recvBuf_.size() < 2) return;
    if (!Module1::CheckCRC(recvBuf_, recvBuf_.size())) return;
    const std::optional<std::string> notTaken = whyNotTaken();
    if (!notTaken) {
        endWait();
        try {
            if (pendingCmd_ != kinds::LogOnly) host_.DecodeReply(pendingCmd_, recvBuf_);
        } catch (...) {
            // what the decoder had not shown yet stays unshown
        }
    }
    if (!host_.AllowMonitor()) return;
    host_.AppendMonitor(ReceivedLine(recvBuf_));
    if (notTaken) host_.AppendMonitor(*notTaken);
}

// A reply only logged is taken as it comes; one to decode must answer the request.
std::optional<std::string> CommandLink::whyNotTaken() const {
    if (!pendingRequest_) return texts::Tr("CommandLink", NoRequest);
    if (pendingCmd_ == kinds::LogOnly) return std::nullopt;
    const modbus::Reply reply = modbus::parse(*pendingRequest_, recvBuf_);
    if (const auto* why = std::get_if<modbus::NotAReply>(&reply))
        return texts::Tr("CommandLink", notAReplyLine(*why));
    return std::nullopt;
}

void CommandLink::restartWait() {
    if (!pendingRequest_) return;
    replyWait_.stop();
    replyWait_.start();
}

void CommandLink::endWait() {
    pendingRequest_.reset();
    replyWait_.stop();
}

// The wait is over with no reply taken: one line names the station and the line it was asked on.
void CommandLink::replyWait_Timer() {
    if (!pendingRequest_) return;
    const std::uint8_t station = pendingRequest_->station;
    endWait();
    if (host_.AllowMonitor())
        host_.AppendMonitor(texts::Arg(texts::Tr("CommandLink", "未收到回复: 站 %1, %2"),
                                       {std::to_string(station), host_.LineLabel()}));
}
