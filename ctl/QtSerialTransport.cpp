// The serial transport on QtSerialPort, for systems other than Linux.
#ifndef __linux__
#include <QSerialPort>

#include "PortProblem.h"
#include "SerialTransport.h"
#include "serial/LineDriver.h"
#include "serial/PortDescriptor.h"

namespace ctl {
namespace {
using client::Milliseconds;

// The most bytes held from the port: a far end that keeps sending cannot fill memory.
constexpr qint64 ReadBufferBytes = 4096;
constexpr int WriteTimeoutMs = 1000;

// None leaves the switch by break and shares the final return with values outside the enum, so
// those open as no parity. With no default, a compiler can still warn when client::Parity gains a
// member.
QSerialPort::Parity parityOf(client::Parity p) {
    switch (p) {
        case client::Parity::Odd:
            return QSerialPort::OddParity;
        case client::Parity::Even:
            return QSerialPort::EvenParity;
        case client::Parity::None:
            break;
    }
    return QSerialPort::NoParity;
}

QSerialPort::StopBits stopBitsOf(client::StopBits s) {
    switch (s) {
        case client::StopBits::OneAndHalf:
            return QSerialPort::OneAndHalfStop;
        case client::StopBits::Two:
            return QSerialPort::TwoStop;
        case client::StopBits::One:
            break;
    }
    return QSerialPort::OneStop;
}

// ResourceError counts as in use, beside PermissionError, which Qt also gives for a port that
// another process has open. Whatever is not listed ends as Other, and the port's own error text
// goes along with it.
OpenFailure failureOf(QSerialPort::SerialPortError error) {
    switch (error) {
        case QSerialPort::DeviceNotFoundError:
            return OpenFailure::Missing;
        case QSerialPort::PermissionError:
        case QSerialPort::ResourceError:
            return OpenFailure::InUse;
        default:
            return OpenFailure::Other;
    }
}

class QtSerialTransport final : public SerialTransport {
  public:
    QSerialPort port;

    // The && chain stops at the first setting the port refuses. line_ also sets the waits in
    // SerialTransport::transact, so it has to match what the port runs at.
    bool setLine(const client::LineSettings& line) override {
        line_ = line;
        return port.setBaudRate(line.baud) && port.setParity(parityOf(line.parity)) &&
               port.setStopBits(stopBitsOf(line.stopBits));
    }

  private:
    bool send(const ByteArray& frame) override {
        port.write(reinterpret_cast<const char*>(frame.data()), static_cast<qint64>(frame.size()));
        return port.waitForBytesWritten(WriteTimeoutMs);
    }
    ByteArray receiveUpTo(std::size_t most, Micros wait) override {
        // Rounded up, because Qt waits in whole milliseconds: 300 µs becomes 1 ms, where rounding
        // down would give 0 and no wait at all.
        const auto waitMs = std::chrono::ceil<Milliseconds>(wait);
        // Bytes that Qt already holds are returned without waiting, so a call with a wait of 0
        // still collects them.
        if (port.bytesAvailable() == 0 && !port.waitForReadyRead(static_cast<int>(waitMs.count()))) return {};
        const QByteArray bytes = port.read(static_cast<qint64>(most));
        return ByteArray(bytes.begin(), bytes.end());
    }
};
}  // namespace

std::variant<std::unique_ptr<SerialTransport>, std::string> SerialTransport::open(
    const std::string& device, const client::LineSettings& line, bool rs485) {
    auto transport = std::make_unique<QtSerialTransport>();
    QSerialPort& port = transport->port;
    port.setPortName(QString::fromStdString(device));
    if (!port.open(QIODevice::ReadWrite))
        return WhyNotOpen(device, failureOf(port.error()), port.errorString().toStdString());
    port.setReadBufferSize(ReadBufferBytes);
    port.setDataBits(QSerialPort::Data8);
    // Set before the RTS call below: Qt refuses to drive RTS by hand while hardware flow control
    // is on.
    port.setFlowControl(QSerialPort::NoFlowControl);
    port.setDataTerminalReady(true);
    port.setRequestToSend(true);
    if (!transport->setLine(line)) return device + " does not take " + client::Describe(line);
    if (rs485)
        if (const auto refused = serial::UseRs485(serial::DescriptorOf(port)))
            return device + ": " + *refused;
    // Only a request, with no outcome looked at here, whereas a refused RS-485 mode above fails
    // the open.
    serial::AskLowLatency(serial::DescriptorOf(port));
    // A pseudo-terminal keeps what was written to it before: none of that is a reply.
    port.clear(QSerialPort::Input);
    return transport;
}

}  // namespace ctl
#endif
