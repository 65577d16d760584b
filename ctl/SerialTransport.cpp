#include "SerialTransport.h"

#include <chrono>

#include "LowLatency.h"
#include "PortProblem.h"

namespace ctl {
namespace {
using Clock = std::chrono::steady_clock;
using client::Milliseconds;

// What the operating system holds back before a reader sees bytes (a USB adapter's latency, the
// scheduler): added to the silence that ends a frame, so that a reply is not cut where the line had none.
constexpr Milliseconds DeliverySlack{20};
// The most bytes held from the port: a far end that keeps sending cannot fill memory.
constexpr qint64 ReadBufferBytes = 4096;
constexpr int WriteTimeoutMs = 1000;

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
}  // namespace

std::variant<std::unique_ptr<SerialTransport>, std::string> SerialTransport::open(
    const std::string& device, const client::LineSettings& line) {
    std::unique_ptr<SerialTransport> transport(new SerialTransport);
    QSerialPort& port = transport->port_;
    port.setPortName(QString::fromStdString(device));
    if (!port.open(QIODevice::ReadWrite))
        return WhyNotOpen(device, port.error(), port.errorString().toStdString());
    port.setReadBufferSize(ReadBufferBytes);
    port.setDataBits(QSerialPort::Data8);
    port.setFlowControl(QSerialPort::NoFlowControl);
    port.setDataTerminalReady(true);
    port.setRequestToSend(true);
    if (!transport->setLine(line)) return device + " does not take " + client::Describe(line);
    AskLowLatency(static_cast<int>(port.handle()));
    // A pseudo-terminal keeps what was written to it before: none of that is a reply.
    port.clear(QSerialPort::Input);
    return transport;
}

bool SerialTransport::setLine(const client::LineSettings& line) {
    line_ = line;
    return port_.setBaudRate(line.baud) && port_.setParity(parityOf(line.parity)) &&
           port_.setStopBits(stopBitsOf(line.stopBits));
}

client::Answer SerialTransport::transact(const modbus::Request& request, Milliseconds wait) {
    port_.clear(QSerialPort::Input);
    port_.readAll();
    const ByteArray frame = modbus::encode(request);
    if (trace_) trace_(Direction::Sent, frame);
    port_.write(reinterpret_cast<const char*>(frame.data()), static_cast<qint64>(frame.size()));
    port_.waitForBytesWritten(WriteTimeoutMs);
    const ByteArray reply = receive(client::OnTheLine(line_, static_cast<double>(frame.size())) + wait);
    if (trace_ && !reply.empty()) trace_(Direction::Received, reply);
    return client::AnswerOf(request, reply);
}

ByteArray SerialTransport::receive(Milliseconds firstByteWait) {
    ByteArray reply;
    const Milliseconds gap = client::InterFrameSilence(line_) + DeliverySlack;
    auto deadline = Clock::now() + firstByteWait;
    for (;;) {
        const auto length = client::ReplyLength(reply);
        if (length && reply.size() >= *length) break;
        if (port_.bytesAvailable() == 0) {
            const auto left = std::chrono::duration_cast<Milliseconds>(deadline - Clock::now());
            if (left.count() <= 0 || !port_.waitForReadyRead(static_cast<int>(left.count()))) break;
        }
        // Only the reply's own bytes: whatever follows it is not taken.
        const qint64 wanted = length ? static_cast<qint64>(*length - reply.size()) : 1;
        const QByteArray bytes = port_.read(wanted);
        reply.insert(reply.end(), bytes.begin(), bytes.end());
        deadline = Clock::now() + gap;
    }
    return reply;
}

}  // namespace ctl
