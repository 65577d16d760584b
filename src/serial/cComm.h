// The port object: opens one serial port by number, applies its line settings, writes frames, collects
// incoming bytes on a lent polling timer and announces the end of a frame after FrameGap ms of silence.
// It knows nothing of Modbus; consumers take all collected bytes with GetData. When the open port's
// device fails or vanishes (a read or write fails) it says so once (OnLost), and from then on tries every
// ReopenEveryTicks ticks to open the same port again with the same settings; when that works it says so
// (OnBack). PortOpen stays true meanwhile: the port is still the one its user opened. Where the line hands
// back what is sent (an echoing RS-485 adapter, see modbus::EchoFilter), the echo of each frame sent is
// dropped before the bytes are collected; the first echo is said (OnEcho), and an echo that differs from
// the frame sent (OnCollision) is dropped with every byte until the line has been silent for FrameGap.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/ByteArray.h"
#include "platform/Event.h"
#include "platform/TickCounter.h"
#include "platform/WindowTimer.h"
#include "protocol/Echo.h"
#include "protocol/LineWaits.h"
#include "serial/SerialLibrary.h"

class cComm {
  public:
    static constexpr int ReadChunkSize = 1024;
    static constexpr int RxBufferSize = 20480;
    static constexpr int PollIntervalMs = 50;
    // While a burst is dropped, each tick reads up to this many chunks, so that what a flood left
    // queued is gone within a few ticks.
    static constexpr int DropReadsPerTick = 256;
    // Ticks between two attempts to open a lost device again (500 ms).
    static constexpr int ReopenEveryTicks = 10;

    // Open results.
    static constexpr int Opened = 0;
    static constexpr int OpenFailed = 1;
    static constexpr int AlreadyOpen = 2;
    static constexpr int RateRefused = 3;

    cComm(SerialLibrary& library, TickCounter& ticks);
    ~cComm();
    cComm(const cComm&) = delete;
    cComm& operator=(const cComm&) = delete;

    // Takes the polling timer; it must outlive this object.
    void InitObject(WindowTimer& oFrmTimer);
    // Tries ports 1 to 100 (open, then close); fills outComPortList (100 entries) from the front.
    std::int32_t GetComPortList(std::vector<std::int32_t>& outComPortList);
    // Port n is COMn; StopBit 0 one, 1 two; Parity 0 none, 1 odd, 2 even. Returns 0 to 3 (above).
    std::int32_t OpenComm(std::int32_t ComPort, std::int32_t Baudrate, std::int32_t StopBit,
                          std::int32_t Parity);
    void CloseComm();
    // Callers send only while PortOpen is true. False when the library did not write every byte.
    bool SendData(const ByteArray& arrData);
    // Every byte collected since the last call; one byte (the first of RxBuffer) when none were.
    ByteArray GetData();
    // The bytes collected so far, left for GetData: a reply can be seen whole before its frame has ended.
    ByteArray Collected() const;
    // New line settings for the open port, coded as in OpenComm; false (and the old ones kept) when the
    // port is closed or does not take them.
    bool SetLine(std::int32_t Baudrate, std::int32_t StopBit, std::int32_t Parity);

    bool PortOpen() const { return portOpen_; }
    std::int32_t DataLen() const { return dataLen_; }

    // Read-only views of the line settings, for the adapters and tests.
    std::int32_t PortNumber() const { return portNumber_; }
    std::int16_t BaudCode() const { return baudCode_; }
    std::int16_t ParityCode() const { return parityCode_; }
    std::int16_t StopBitsCode() const { return stopBitsCode_; }
    std::int32_t FrameGap() const { return frameGap_; }
    // Why the last open failed, or why the device was lost.
    PortError LastError() const { return sio_.lastError(portNumber_); }
    // True from the failure of the open port's device until it is open again or closed.
    bool DeviceLost() const { return lost_; }
    // How to treat the line's echo from the next open on (Auto until set).
    void SetEcho(modbus::EchoMode mode) { echoMode_ = mode; }

    Event<> OnComm;
    Event<const ByteArray&> OnSend;
    Event<> OnLost;
    Event<> OnBack;
    Event<> OnEcho;       // the first echo dropped since the port opened
    Event<> OnCollision;  // an echo that differs from the frame sent

  private:
    // Codes of the line settings in OpenComm's terms; false for a rate without a code.
    bool TakeLine(std::int32_t Baudrate, std::int32_t StopBit, std::int32_t Parity);
    bool SetCommParams();
    void Poll();
    std::span<const std::uint8_t> collected() const;
    void Collect(int count);
    void Store(const std::uint8_t* bytes, std::size_t count);
    // The echo of the frame sent: held while the bytes may still be it, dropped once they are.
    void AwaitEcho(const ByteArray& sent);
    void TakeEcho(const std::uint8_t* bytes, std::size_t count);
    void EndEcho();
    void Collide();
    void DropWaiting();
    void Lose();
    void TryReopen();
    void stopPolling();
    void startPolling();

    SerialLibrary& sio_;
    TickCounter& ticks_;

    bool portOpen_ = false;
    std::int32_t dataLen_ = 0;
    std::int32_t portNumber_ = 1;
    std::int16_t baudCode_ = 12;
    std::int16_t parityCode_ = 0;
    std::int16_t dataBitsCode_ = LineMode::Bit8;
    std::int16_t stopBitsCode_ = 0;
    std::int16_t hwFlow_ = 0;
    std::int16_t swFlow_ = 0;
    std::int16_t dtrState_ = 1;
    std::int16_t rtsState_ = 1;
    std::int32_t frameGap_ = static_cast<std::int32_t>(Waits.frameGap.count());
    // Held in the object, not allocated for each port object.
    std::array<std::uint8_t, ReadChunkSize> readChunk_{};
    std::array<std::uint8_t, RxBufferSize> rxBuffer_{};
    std::uint32_t lastRxTick_ = 0;
    bool isIdle_ = true;
    // Set when a burst would overflow RxBuffer: bytes are dropped until the line is silent again.
    bool discarding_ = false;
    bool lost_ = false;
    int ticksLost_ = 0;
    modbus::EchoMode echoMode_ = modbus::EchoMode::Auto;
    modbus::EchoFilter echo_;
    bool echoAwaited_ = false;
    ByteArray echoSent_;
    ByteArray echoHead_;     // what came since the frame was sent, while it may be its echo
    bool unechoed_ = false;  // the frame coming in began with no echo

    WindowTimer* oTimer_ = nullptr;
    Connection tickConnection_;
};
