// The automatic search: probes serial ports 1 to 16, on each the rates of BaudList in order, by reopening
// a borrowed port object and sending a fixed probe frame; any frame that comes back counts as an answer.
// It owns no port and no timer: it runs as a state machine on the ticks of a borrowed window timer and
// reports every probe through its events. A subscriber of AllOK may destroy the engine from inside it.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ByteArray.h"
#include "platform/Event.h"
#include "platform/EventLoop.h"
#include "platform/WindowTimer.h"
#include "serial/cComm.h"

class cAutoComm {
  public:
    static constexpr std::int32_t LastPort = 16;
    static constexpr int FirstProbeDelayMs = 300;
    static constexpr int NextProbeDelayMs = 10;
    static constexpr int ReplySettleMs = 300;
    static constexpr int MinReplyWaitMs = 100;

    enum State : std::int32_t { Idle = 0, ProbeDue = 1, Waiting = 2, ReplyCollected = 3 };

    explicit cAutoComm(EventLoop& loop);
    cAutoComm(const cAutoComm&) = delete;
    cAutoComm& operator=(const cAutoComm&) = delete;

    // Borrows the port object and the timer (both must outlive the engine or its search) and keeps a copy
    // of the probe frame. Closes the port and leaves the timer stopped at 300 ms.
    void InitComm(cComm& oFrmComm, WindowTimer& oFrmTimer, const ByteArray& arrSendBuff);
    // Starts the timer: the first probe runs on its tick 300 ms later. Does nothing before InitComm.
    void StartAutoDetect();

    // The port of the current probe: 0 before the first, 17 once every port was tried.
    std::int32_t ComPort() const { return curPort_; }
    // The rate of the current probe; 0 while no probe has started on the current port.
    std::int32_t Baudrate() const;
    std::int32_t DetectState() const { return detectState_; }
    const std::vector<std::int32_t>& BaudList() const { return baudList_; }

    // The spaced upper-case hexadecimal text of the bytes ("00 0F FF").
    std::string GetHEXString(const ByteArray& bData) const;

    // How long a probe waits for an answer at a rate: ten bit times per byte, times 4.5, at least 100 ms,
    // and then frameEndDelayMs more (the search passes its port object's frame end delay: FrameGap plus
    // two polling intervals).
    static int ReplyWaitMs(std::size_t probeBytes, std::int32_t rate, int frameEndDelayMs);

    Event<std::int32_t, std::int32_t> StartDetect;      // CurCommPort, CurBaudrate
    Event<std::int32_t, std::int32_t, bool> EndDetect;  // CurCommPort, CurBaudrate, isOK
    Event<ByteArray&, bool&> RecvData;                  // outData, isContinue
    Event<> AllOK;

  private:
    void OnFrameEnd();
    void OnTick();
    void NextProbe();
    void WaitRanOut();
    void ReplyArrived();
    void Rearm(int ms);
    // The longest the port object takes to announce a frame end after the last byte arrived: up to one
    // poll until the byte is collected, then the frame gap, then up to one more poll.
    int frameEndDelayMs() const { return oComm_->FrameGap() + 2 * cComm::PollIntervalMs; }
    std::int32_t lastBaudIndex() const { return static_cast<std::int32_t>(baudList_.size()) - 1; }
    // Lets pending events run; false when the engine was destroyed meanwhile.
    bool Yield();

    EventLoop& loop_;
    std::vector<std::int32_t> baudList_;
    std::int32_t detectState_ = Idle;
    std::int32_t curPort_ = 0;
    std::int32_t baudIndex_ = 0;
    ByteArray sendBuff_;
    ByteArray replyBuff_;
    bool continueFlag_ = false;
    cComm* oComm_ = nullptr;
    WindowTimer* oTimer_ = nullptr;
    Connection frameEnds_;
    Connection ticks_;
    // Expires with the engine, so a tick that yielded can tell whether it may go on.
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};
