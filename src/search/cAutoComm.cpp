#include "search/cAutoComm.h"

#include "link/Module1.h"
#include "protocol/Registers.h"

namespace {
// The module's rates but the one it must never be set to.
std::vector<std::int32_t> probedRates() {
    std::vector<std::int32_t> rates;
    for (std::int32_t rate : registers::BaudRates)
        if (rate != registers::ForbiddenRate) rates.push_back(rate);
    return rates;
}
}  // namespace

cAutoComm::cAutoComm(EventLoop& loop) : loop_(loop), baudList_(probedRates()) {}

void cAutoComm::InitComm(cComm& oFrmComm, WindowTimer& oFrmTimer, const ByteArray& arrSendBuff) {
    oFrmComm.CloseComm();
    oFrmTimer.stop();
    oFrmTimer.setInterval(FirstProbeDelayMs);
    oComm_ = &oFrmComm;
    oTimer_ = &oFrmTimer;
    frameEnds_ = oFrmComm.OnComm.subscribe([this] { OnFrameEnd(); });
    ticks_ = oFrmTimer.Tick.subscribe([this] { OnTick(); });
    sendBuff_ = arrSendBuff;
    detectState_ = Idle;
    curPort_ = 0;
    baudIndex_ = -1;
}

void cAutoComm::StartAutoDetect() {
    if (!oTimer_) return;
    detectState_ = ProbeDue;
    curPort_ = 0;
    baudIndex_ = -1;
    oTimer_->start();
}

std::int32_t cAutoComm::Baudrate() const {
    return baudIndex_ >= 0 && baudIndex_ <= lastBaudIndex() ? baudList_[baudIndex_] : 0;
}

std::string cAutoComm::GetHEXString(const ByteArray& bData) const { return Module1::GetHEXString(bData); }

int cAutoComm::ReplyWaitMs(std::size_t probeBytes, std::int32_t rate, int frameEndDelayMs) {
    // bytes * 10 bits / rate * 4.5 s, in ms, rounded half to even; exact in whole numbers.
    const long long num = static_cast<long long>(probeBytes) * 45000;
    const long long den = rate;
    long long ms = num / den;
    const long long twiceRest = 2 * (num % den);
    if (twiceRest > den || (twiceRest == den && ms % 2 == 1)) ++ms;
    const int lineWait = ms < MinReplyWaitMs ? MinReplyWaitMs : static_cast<int>(ms);
    // The port object collects a byte on its next poll and announces a frame end only on the first poll
    // more than FrameGap after that. Without that delay in the wait, an answer given at once would end its
    // frame after the wait ran out and count for the next probe, at the wrong rate.
    return lineWait + frameEndDelayMs;
}

void cAutoComm::Rearm(int ms) {
    oTimer_->stop();
    oTimer_->setInterval(ms);
    oTimer_->start();
}

bool cAutoComm::Yield() {
    const std::weak_ptr<int> alive = life_;
    loop_.yield();
    return !alive.expired();
}

// A frame end while no probe is current (before the first, or after the last port) answers nothing:
// its bytes are dropped and the search goes on as it was.
void cAutoComm::OnFrameEnd() {
    if (baudIndex_ < 0) {
        oComm_->GetData();
        return;
    }
    Rearm(ReplySettleMs);
    detectState_ = ReplyCollected;
}

// Every path ends the tick at its last statement: AllOK may destroy the engine.
void cAutoComm::OnTick() {
    oTimer_->stop();
    switch (detectState_) {
        case ProbeDue:
            NextProbe();
            break;
        case Waiting:
            WaitRanOut();
            break;
        case ReplyCollected:
            ReplyArrived();
            break;
        default:
            break;
    }
}

void cAutoComm::NextProbe() {
    if (baudIndex_ == lastBaudIndex() || curPort_ == 0) {
        baudIndex_ = -1;
        ++curPort_;
        if (curPort_ > LastPort) {
            AllOK.raise();
            return;
        }
    }
    ++baudIndex_;
    const std::int32_t port = curPort_;
    const std::int32_t rate = baudList_[baudIndex_];
    StartDetect.raise(port, rate);

    oComm_->CloseComm();
    if (!Yield()) return;
    oComm_->OpenComm(port, rate, 0, 0);
    if (oComm_->PortOpen()) {
        oComm_->SendData(sendBuff_);
        if (!Yield()) return;
        detectState_ = Waiting;
        Rearm(ReplyWaitMs(sendBuff_.size(), rate, frameEndDelayMs()));
        return;
    }
    // A port that does not open, or a rate the port object refuses, ends this port.
    EndDetect.raise(port, rate, false);
    baudIndex_ = lastBaudIndex();
    Rearm(NextProbeDelayMs);
    detectState_ = ProbeDue;
}

// Bytes collected so far stay in the port object: a late frame end still counts as an answer.
void cAutoComm::WaitRanOut() {
    oComm_->CloseComm();
    Rearm(NextProbeDelayMs);
    detectState_ = ProbeDue;
    EndDetect.raise(curPort_, baudList_[baudIndex_], false);
}

void cAutoComm::ReplyArrived() {
    replyBuff_ = oComm_->GetData();
    continueFlag_ = false;
    oComm_->CloseComm();
    RecvData.raise(replyBuff_, continueFlag_);
    EndDetect.raise(curPort_, baudList_[baudIndex_], true);
    if (!continueFlag_) {
        AllOK.raise();
        return;
    }
    Rearm(NextProbeDelayMs);
    detectState_ = ProbeDue;
}
