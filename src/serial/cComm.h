// The port object: opens one serial port by number, applies its line settings, writes frames, collects
// incoming bytes on a lent polling timer and announces the end of a frame after FrameGap ms of silence.
// It knows nothing of Modbus; consumers take all collected bytes with GetData.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/ByteArray.h"
#include "platform/Event.h"
#include "platform/TickCounter.h"
#include "platform/WindowTimer.h"
#include "serial/SerialLibrary.h"

class cComm {
  public:
    static constexpr int ReadChunkSize = 1024;
    static constexpr int RxBufferSize = 20480;
    static constexpr int PollIntervalMs = 50;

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
    // Callers send only while PortOpen is true.
    void SendData(const ByteArray& arrData);
    // Every byte collected since the last call; one byte (the first of RxBuffer) when none were.
    ByteArray GetData();

    bool PortOpen() const { return portOpen_; }
    std::int32_t DataLen() const { return dataLen_; }

    // Read-only views of the line settings, for the adapters and tests.
    std::int32_t PortNumber() const { return portNumber_; }
    std::int16_t BaudCode() const { return baudCode_; }
    std::int16_t ParityCode() const { return parityCode_; }
    std::int16_t StopBitsCode() const { return stopBitsCode_; }
    std::int32_t FrameGap() const { return frameGap_; }

    Event<> OnComm;
    Event<const ByteArray&> OnSend;

  private:
    bool SetCommParams();
    void Poll();
    void Collect(int count);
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
    std::int32_t frameGap_ = 100;
    ByteArray readChunk_;
    ByteArray rxBuffer_;
    std::uint32_t lastRxTick_ = 0;
    bool isIdle_ = true;
    // Set when a burst would overflow RxBuffer: bytes are dropped until the line is silent again.
    bool discarding_ = false;

    WindowTimer* oTimer_ = nullptr;
    Connection tickConnection_;
};
