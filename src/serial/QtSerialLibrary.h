// The serial library on QSerialPort: port n is the device that the PortMap names for n. Every call
// returns at once or within its bound, without an event loop: reads take what the system holds, writes
// wait at most the total write timeout. A device that fails or vanishes gives negative results. At most
// ReadBufferSize bytes wait in the library: a far end that keeps sending fills the system's queue and is
// held back there, as by a driver, instead of filling memory; a frame is still written meanwhile. Opening a
// port drops what its device held and asks its driver for low latency (Linux: a USB adapter hands over
// bytes at once); with setRs485 the line settings also put it in the kernel's RS-485 mode, and a device
// without one is refused.
#pragma once
#include <QDeadlineTimer>
#include <QSerialPort>
#include <map>
#include <memory>

#include "serial/PortMap.h"
#include "serial/SerialLibrary.h"

class QtSerialLibrary final : public SerialLibrary {
  public:
    // Failure results; 0 is success.
    static constexpr int NotOpen = -1;      // the port is not open
    static constexpr int NoDevice = -2;     // no device for this port number
    static constexpr int InUse = -3;        // the port is open already
    static constexpr int BadSetting = -4;   // a code outside the tables
    static constexpr int DeviceError = -5;  // the device refused, failed or vanished

    // Used until sio_SetWriteTimeouts sets another.
    static constexpr std::uint32_t DefaultWriteTimeoutMs = 1000;
    // What one port holds of its input beyond the system's own queue.
    static constexpr qint64 ReadBufferSize = 4096;

    // `ports` must outlive the library; a refresh of it is seen by the next sio_open.
    explicit QtSerialLibrary(const PortMap& ports);
    // The same, and the library refreshes `ports` itself when a number has no device that is there.
    explicit QtSerialLibrary(PortMap& ports);
    ~QtSerialLibrary() override;

    // RS-485 mode (RTS raised while sending) for the ports set up from now on.
    void setRs485(bool on) { rs485_ = on; }

    int sio_open(int port) override;
    int sio_close(int port) override;
    int sio_ioctl(int port, int baud, int mode) override;
    int sio_flowctrl(int port, int mode) override;
    int sio_DTR(int port, int mode) override;
    int sio_RTS(int port, int mode) override;
    long sio_getbaud(int port) override;
    int sio_read(int port, std::uint8_t* buf, int len) override;
    int sio_write(int port, const std::uint8_t* buf, int len) override;
    int sio_SetWriteTimeouts(int port, std::uint32_t totalTimeoutMs) override;
    int sio_GetWriteTimeouts(int port, std::uint32_t& totalTimeoutMs) override;
    PortError lastError(int port) override;

  private:
    struct OpenPort {
        QSerialPort serial;
        std::uint32_t writeTimeoutMs = DefaultWriteTimeoutMs;
    };

    OpenPort* find(int port);
    static void writeOut(QSerialPort& serial, const QDeadlineTimer& deadline);
    int setLine(int port, bool (QSerialPort::*set)(bool), int mode);
    QString deviceOf(int port);
    // Records why the call on `port` failed and returns `result`.
    int fail(int port, PortError why, int result);
    int refused(int port, const QSerialPort& serial, PortError why);

    const PortMap& ports_;
    PortMap* refreshable_ = nullptr;
    bool rs485_ = false;
    std::map<int, std::unique_ptr<OpenPort>> open_;
    std::map<int, PortError> errors_;
};
