#include "serial/cComm.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

#include "protocol/Modbus.h"
#include "serial/Global.h"

namespace {
// Write timeout of one frame: 512 bit times per millisecond-of-a-bit, at least 512 ms.
std::uint32_t sendTimeoutMs(long baud) {
    double t = baud > 0 ? 1000.0 / static_cast<double>(baud) : 1.0;
    if (t < 1.0) t = 1.0;
    return static_cast<std::uint32_t>(std::nearbyint(t * 512.0));
}

// The resting write timeout set at open: three bit times in ms, at least 100 ms.
std::uint32_t restTimeoutMs(long baud) {
    long t = baud > 0 ? std::lround(std::nearbyint(1000.0 / static_cast<double>(baud))) : 1;
    if (t < 1) t = 1;
    t *= 3;
    return static_cast<std::uint32_t>(std::max(t, 100L));
}
}  // namespace

cComm::cComm(SerialLibrary& library, TickCounter& ticks) : sio_(library), ticks_(ticks) {
    Global::InitTables();
}

cComm::~cComm() {
    stopPolling();
    CloseComm();
}

void cComm::InitObject(WindowTimer& oFrmTimer) {
    oFrmTimer.stop();
    oFrmTimer.setInterval(PollIntervalMs);
    oTimer_ = &oFrmTimer;
    tickConnection_ = oFrmTimer.Tick.subscribe([this] { Poll(); });
}

std::int32_t cComm::GetComPortList(std::vector<std::int32_t>& outComPortList) {
    outComPortList.assign(100, 0);
    std::int32_t found = 0;
    for (int n = 1; n <= 100; ++n) {
        if (sio_.sio_open(n) == 0) outComPortList[found++] = n;
        sio_.sio_close(n);
    }
    return found;
}

std::int32_t cComm::OpenComm(std::int32_t ComPort, std::int32_t Baudrate, std::int32_t StopBit,
                             std::int32_t Parity) {
    if (portOpen_) return AlreadyOpen;
    portNumber_ = ComPort;
    if (!TakeLine(Baudrate, StopBit, Parity)) return RateRefused;

    stopPolling();
    if (sio_.sio_open(portNumber_) != 0 || !SetCommParams()) {
        sio_.sio_close(portNumber_);
        return OpenFailed;
    }
    portOpen_ = true;
    lost_ = false;
    echo_ = modbus::EchoFilter(echoMode_);
    echoAwaited_ = false;
    startPolling();
    return Opened;
}

bool cComm::TakeLine(std::int32_t Baudrate, std::int32_t StopBit, std::int32_t Parity) {
    baudCode_ = Global::BaudToCode(Baudrate);
    if (StopBit == 0) stopBitsCode_ = LineMode::StopBits1;
    if (StopBit == 1) stopBitsCode_ = LineMode::StopBits2;
    if (Parity == 0) parityCode_ = LineMode::ParityNone;
    if (Parity == 1) parityCode_ = LineMode::ParityOdd;
    if (Parity == 2) parityCode_ = LineMode::ParityEven;
    return baudCode_ != -1;
}

bool cComm::SetLine(std::int32_t Baudrate, std::int32_t StopBit, std::int32_t Parity) {
    if (!portOpen_) return false;
    const auto kept = std::tuple(baudCode_, stopBitsCode_, parityCode_);
    if (TakeLine(Baudrate, StopBit, Parity) && SetCommParams()) return true;
    std::tie(baudCode_, stopBitsCode_, parityCode_) = kept;
    SetCommParams();
    return false;
}

bool cComm::SetCommParams() {
    const int mode = parityCode_ | dataBitsCode_ | stopBitsCode_;
    const int flow = (hwFlow_ == 1 ? FlowMask::Hardware : 0) | (swFlow_ == 1 ? FlowMask::Software : 0);
    if (sio_.sio_ioctl(portNumber_, baudCode_, mode) != 0) return false;
    if (sio_.sio_flowctrl(portNumber_, flow) != 0) return false;
    if (sio_.sio_DTR(portNumber_, dtrState_) != 0) return false;
    if (hwFlow_ == 0 && sio_.sio_RTS(portNumber_, rtsState_) != 0) return false;
    sio_.sio_SetWriteTimeouts(portNumber_, restTimeoutMs(sio_.sio_getbaud(portNumber_)));
    return true;
}

void cComm::CloseComm() {
    sio_.sio_close(portNumber_);
    portOpen_ = false;
    lost_ = false;
    echoAwaited_ = false;
}

bool cComm::SendData(const ByteArray& arrData) {
    std::uint32_t saved = 0;
    sio_.sio_GetWriteTimeouts(portNumber_, saved);
    sio_.sio_SetWriteTimeouts(portNumber_, sendTimeoutMs(sio_.sio_getbaud(portNumber_)));
    const int size = static_cast<int>(arrData.size());
    const int written = sio_.sio_write(portNumber_, arrData.data(), size);
    sio_.sio_SetWriteTimeouts(portNumber_, saved);
    if (written < 0 && portOpen_ && !lost_) Lose();
    if (written > 0) AwaitEcho(arrData);
    OnSend.raise(arrData);
    return written == size;
}

ByteArray cComm::GetData() {
    const std::int32_t n = dataLen_;
    ByteArray data = n > 0 ? ByteArray(rxBuffer_.begin(), rxBuffer_.begin() + n) : ByteArray{rxBuffer_[0]};
    dataLen_ = 0;
    return data;
}

ByteArray cComm::Collected() const {
    const auto bytes = collected();
    return ByteArray(bytes.begin(), bytes.end());
}

std::span<const std::uint8_t> cComm::collected() const {
    return {rxBuffer_.data(), static_cast<std::size_t>(dataLen_)};
}

void cComm::Poll() {
    if (lost_) TryReopen();
    const int count = sio_.sio_read(portNumber_, readChunk_.data(), ReadChunkSize);
    if (count > 0) Collect(std::min(count, ReadChunkSize));
    if (count < 0 && portOpen_ && !lost_) Lose();
    if (discarding_) DropWaiting();

    const std::uint32_t silence = ticks_.GetTickCount() - lastRxTick_;  // unsigned: right across the wrap
    if (silence <= static_cast<std::uint32_t>(frameGap_)) return;
    if (discarding_) {
        discarding_ = false;
    } else if (!isIdle_) {
        isIdle_ = true;
        const bool echoHeld = echoAwaited_;
        if (echoHeld) EndEcho();
        // A checked frame that was no echo: the line does not echo.
        if (std::exchange(unechoed_, false) && modbus::HasValidCheck(collected())) echo_.replyWithoutEcho();
        if (!echoHeld || dataLen_ > 0) OnComm.raise();
    }
}

// A burst that would overflow RxBuffer is no frame anyone can use: everything collected is dropped,
// and so is every byte until the line has been silent for FrameGap. No OnComm is raised for it, so
// no consumer is handed a frame made of bytes from before and after the overflow.
void cComm::Collect(int count) {
    lastRxTick_ = ticks_.GetTickCount();
    const auto n = static_cast<std::size_t>(count);
    if (echoAwaited_ && !discarding_)
        TakeEcho(readChunk_.data(), n);
    else
        Store(readChunk_.data(), n);
}

void cComm::Store(const std::uint8_t* bytes, std::size_t count) {
    if (count == 0) return;
    const auto n = static_cast<std::int32_t>(count);
    if (!discarding_ && dataLen_ + n > RxBufferSize) {
        discarding_ = true;
        dataLen_ = 0;
        isIdle_ = true;
    }
    if (discarding_) return;
    std::copy_n(bytes, count, rxBuffer_.begin() + dataLen_);
    dataLen_ += n;
    isIdle_ = false;
}

void cComm::AwaitEcho(const ByteArray& sent) {
    echoAwaited_ = echoMode_ != modbus::EchoMode::Off;
    echoSent_ = sent;
    echoHead_.clear();
}

void cComm::TakeEcho(const std::uint8_t* bytes, std::size_t count) {
    using Seen = modbus::EchoFilter::Seen;
    echoHead_.insert(echoHead_.end(), bytes, bytes + count);
    isIdle_ = false;  // a frame has begun, held or not
    const Seen seen = echo_.look(echoSent_, echoHead_, false);
    if (seen == Seen::Waiting) return;
    echoAwaited_ = false;
    isIdle_ = true;  // until bytes after the echo are collected
    if (seen == Seen::Differs) return Collide();
    if (echo_.note(seen)) OnEcho.raise();
    unechoed_ = seen == Seen::None;
    const std::size_t echoed = seen == Seen::Echo ? echoSent_.size() : 0;
    Store(echoHead_.data() + echoed, echoHead_.size() - echoed);
}

// The frame ended while its first bytes could still be the echo: a copy of the frame sent with nothing
// after it is the reply to a single write, unless an echo is expected.
void cComm::EndEcho() {
    using Seen = modbus::EchoFilter::Seen;
    echoAwaited_ = false;
    const Seen seen = echo_.look(echoSent_, echoHead_, true);
    if (seen == Seen::Differs) return Collide();
    if (seen == Seen::None) Store(echoHead_.data(), echoHead_.size());
    isIdle_ = true;
}

// Nothing of a frame whose echo differs is collected: it is dropped until the line is silent.
void cComm::Collide() {
    discarding_ = true;
    dataLen_ = 0;
    isIdle_ = true;
    OnCollision.raise();
}

// Drops what the library holds, one chunk after the other, while it has any. Reception is untouched: only
// a burst that is being dropped anyway is read faster than a chunk per tick.
void cComm::DropWaiting() {
    for (int i = 0; i < DropReadsPerTick; ++i) {
        if (sio_.sio_read(portNumber_, readChunk_.data(), ReadChunkSize) <= 0) return;
        lastRxTick_ = ticks_.GetTickCount();
    }
}

void cComm::Lose() {
    lost_ = true;
    ticksLost_ = 0;
    OnLost.raise();
}

// The same port number, and so the same device or the one that took its place (PortMap), with the same
// settings.
void cComm::TryReopen() {
    if (++ticksLost_ % ReopenEveryTicks != 0) return;
    sio_.sio_close(portNumber_);
    if (sio_.sio_open(portNumber_) != 0 || !SetCommParams()) {
        sio_.sio_close(portNumber_);
        return;
    }
    lost_ = false;
    OnBack.raise();
}

void cComm::stopPolling() {
    if (oTimer_) oTimer_->stop();
}

void cComm::startPolling() {
    if (oTimer_) oTimer_->start();
}
