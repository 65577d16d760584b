#include "serial/QtSerialLibrary.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <climits>

#include "serial/Global.h"
#include "serial/LineDriver.h"
#include "serial/PortDescriptor.h"

#ifdef Q_OS_UNIX
#include <poll.h>
#include <termios.h>
#include <unistd.h>
#endif

namespace {
// Whether the last operation met a real error; a time-out only means that nothing was ready.
bool failed(const QSerialPort& serial) {
    const auto error = serial.error();
    return error != QSerialPort::NoError && error != QSerialPort::TimeoutError;
}

// An unplugged adapter or a pseudo-terminal whose other end closed is hung up: its reads find an end of
// file, which not every QSerialPort version reports as an error. Windows reports it as a resource error.
bool hungUp(const QSerialPort& serial) {
#ifdef Q_OS_UNIX
    pollfd pfd{serial.handle(), 0, 0};
    return ::poll(&pfd, 1, 0) > 0 && (pfd.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
#else
    Q_UNUSED(serial);
    return false;
#endif
}

bool broken(const QSerialPort& serial) { return failed(serial) || hungUp(serial); }

// The device itself is gone, not merely unwilling: a setting it refused is said as refused.
bool gone(const QSerialPort& serial) {
    return serial.error() == QSerialPort::ResourceError || hungUp(serial);
}

// The codes of the line-mode word's parity and of the flow mask, and what they become. A parity code of 16
// and the other flow masks have no setting here (QSerialPort has no half or combined flow control).
struct ParityRow {
    int code;
    QSerialPort::Parity parity;
};
constexpr ParityRow kParities[] = {{LineMode::ParityNone, QSerialPort::NoParity},
                                   {LineMode::ParityOdd, QSerialPort::OddParity},
                                   {LineMode::ParityEven, QSerialPort::EvenParity}};

struct FlowRow {
    int code;
    QSerialPort::FlowControl flow;
};
constexpr FlowRow kFlows[] = {{0, QSerialPort::NoFlowControl},
                              {FlowMask::Hardware, QSerialPort::HardwareControl},
                              {FlowMask::Software, QSerialPort::SoftwareControl}};

// The row of `rows` for `code`, or null.
template <class Row, std::size_t N>
const Row* rowOf(const Row (&rows)[N], int code) {
    const auto it =
        std::find_if(std::begin(rows), std::end(rows), [code](const Row& r) { return r.code == code; });
    return it == std::end(rows) ? nullptr : it;
}

// Some drivers drop a setting without an error (a pseudo-terminal keeps no parity bit): the frame that the
// device reports must be the one asked for.
bool frameKept(const QSerialPort& serial, int mode) {
#ifdef Q_OS_UNIX
    static constexpr tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
    const bool parityOn = (mode & LineMode::ParityMask) != LineMode::ParityNone;
    tcflag_t wanted = kSizes[mode & LineMode::DataMask];
    if (mode & LineMode::StopMask) wanted |= CSTOPB;
    if (parityOn) wanted |= PARENB;
    if ((mode & LineMode::ParityMask) == LineMode::ParityOdd) wanted |= PARODD;
    const tcflag_t looked = CSIZE | CSTOPB | PARENB | (parityOn ? PARODD : 0);  // PARODD alone means nothing
    termios t{};
    return ::tcgetattr(serial.handle(), &t) == 0 && (t.c_cflag & looked) == wanted;
#else
    Q_UNUSED(serial);
    Q_UNUSED(mode);
    return true;
#endif
}

constexpr int kModeBits = LineMode::DataMask | LineMode::StopMask | LineMode::ParityMask;

// Why `device` did not open. QSerialPort reports a device that another program holds (its lock) and one
// that the user may not open alike, as a permission error: the device's own permissions tell them apart.
PortError openError(const QSerialPort& serial, const QString& device) {
    switch (serial.error()) {
        case QSerialPort::DeviceNotFoundError:
            return PortError::NoDevice;
        case QSerialPort::OpenError:
            return PortError::InUse;
        case QSerialPort::PermissionError:
#ifdef Q_OS_UNIX
            if (::access(QFile::encodeName(device).constData(), R_OK | W_OK) != 0 && errno == EACCES)
                return PortError::NoPermission;
#endif
            return PortError::InUse;
        default:
            return QFileInfo::exists(device) ? PortError::Other : PortError::NoDevice;
    }
}
}  // namespace

QtSerialLibrary::QtSerialLibrary(const PortMap& ports) : ports_(ports) {}

QtSerialLibrary::QtSerialLibrary(PortMap& ports) : ports_(ports), refreshable_(&ports) {}

QtSerialLibrary::~QtSerialLibrary() = default;

QtSerialLibrary::OpenPort* QtSerialLibrary::find(int port) {
    const auto it = open_.find(port);
    if (it == open_.end()) return nullptr;
    it->second->serial.clearError();
    return it->second.get();
}

int QtSerialLibrary::fail(int port, PortError why, int result) {
    errors_[port] = why;
    return result;
}

PortError QtSerialLibrary::lastError(int port) {
    const auto it = errors_.find(port);
    return it == errors_.end() ? PortError::None : it->second;
}

// A number whose device is not there may have a new one: an adapter plugged in, or back under a new name.
QString QtSerialLibrary::deviceOf(int port) {
    const QString device = ports_.device(port);
    if (!refreshable_ || (!device.isEmpty() && QFileInfo::exists(device))) return device;
    refreshable_->refreshIfChanged();
    return ports_.device(port);
}

int QtSerialLibrary::sio_open(int port) {
    if (open_.count(port)) return fail(port, PortError::InUse, InUse);
    const QString device = deviceOf(port);
    if (device.isEmpty()) return fail(port, PortError::NoDevice, NoDevice);
    auto opened = std::make_unique<OpenPort>();
    QSerialPort& s = opened->serial;
    s.setPortName(device);
    s.setReadBufferSize(ReadBufferSize);
    if (!s.open(QIODevice::ReadWrite)) return fail(port, openError(s, device), DeviceError);
    s.clear(QSerialPort::Input);  // what a previous user or the line left is no reply to anything
    serial::AskLowLatency(serial::DescriptorOf(s));
    open_[port] = std::move(opened);
    errors_.erase(port);
    return 0;
}

int QtSerialLibrary::sio_close(int port) { return open_.erase(port) ? 0 : NotOpen; }

int QtSerialLibrary::sio_ioctl(int port, int baud, int mode) {
    OpenPort* p = find(port);
    if (!p) return NotOpen;
    const std::int32_t rate = Global::CodeToBaud(baud);
    const ParityRow* parity = rowOf(kParities, mode & LineMode::ParityMask);
    if (rate < 0) return fail(port, PortError::RateRefused, BadSetting);
    if ((mode & ~kModeBits) != 0 || !parity) return fail(port, PortError::SettingRefused, BadSetting);
    const auto dataBits =
        static_cast<QSerialPort::DataBits>(QSerialPort::Data5 + (mode & LineMode::DataMask));
    const auto stopBits = (mode & LineMode::StopMask) ? QSerialPort::TwoStop : QSerialPort::OneStop;
    QSerialPort& s = p->serial;
    if (!s.setBaudRate(rate)) return refused(port, s, PortError::RateRefused);
    const bool applied = s.setDataBits(dataBits) && s.setParity(parity->parity) && s.setStopBits(stopBits) &&
                         frameKept(s, mode);
    if (!applied) return refused(port, s, PortError::SettingRefused);
    if (rs485_ && serial::UseRs485(serial::DescriptorOf(s)))
        return fail(port, PortError::Rs485Refused, DeviceError);
    return 0;
}

// A setting the device did not take: refused, unless the device itself has failed.
int QtSerialLibrary::refused(int port, const QSerialPort& serial, PortError why) {
    return fail(port, gone(serial) ? PortError::Gone : why, DeviceError);
}

int QtSerialLibrary::sio_flowctrl(int port, int mode) {
    OpenPort* p = find(port);
    if (!p) return NotOpen;
    const FlowRow* flow = rowOf(kFlows, mode);
    if (!flow) return fail(port, PortError::SettingRefused, BadSetting);
    return p->serial.setFlowControl(flow->flow) ? 0 : refused(port, p->serial, PortError::SettingRefused);
}

int QtSerialLibrary::sio_DTR(int port, int mode) {
    return setLine(port, &QSerialPort::setDataTerminalReady, mode);
}

int QtSerialLibrary::sio_RTS(int port, int mode) {
    return setLine(port, &QSerialPort::setRequestToSend, mode);
}

// A device without modem lines (a pseudo-terminal) has no DTR or RTS to set: that is no failure.
int QtSerialLibrary::setLine(int port, bool (QSerialPort::*set)(bool), int mode) {
    OpenPort* p = find(port);
    if (!p) return NotOpen;
    QSerialPort& s = p->serial;
    if ((s.*set)(mode != 0) || s.error() == QSerialPort::UnsupportedOperationError) return 0;
    return refused(port, s, PortError::Other);
}

long QtSerialLibrary::sio_getbaud(int port) {
    OpenPort* p = find(port);
    return p ? p->serial.baudRate() : NotOpen;
}

int QtSerialLibrary::sio_read(int port, std::uint8_t* buf, int len) {
    OpenPort* p = find(port);
    if (!p) return NotOpen;
    QSerialPort& s = p->serial;
    s.waitForReadyRead(0);  // takes what the system holds, also when no event loop has run
    const qint64 n = len > 0 ? s.read(reinterpret_cast<char*>(buf), len) : 0;
    if (n > 0) return static_cast<int>(n);
    return broken(s) ? fail(port, PortError::Gone, DeviceError) : 0;
}

int QtSerialLibrary::sio_write(int port, const std::uint8_t* buf, int len) {
    OpenPort* p = find(port);
    if (!p) return NotOpen;
    QSerialPort& s = p->serial;
    if (len <= 0) return 0;
    s.write(reinterpret_cast<const char*>(buf), len);
    writeOut(s, QDeadlineTimer(static_cast<qint64>(p->writeTimeoutMs)));
    const qint64 unwritten = s.bytesToWrite();
    if (unwritten > 0) s.clear(QSerialPort::Output);  // a frame cut short is not finished by a later write
    if (broken(s)) return fail(port, PortError::Gone, DeviceError);
    return static_cast<int>(len - unwritten);
}

// Waits until the frame is written, the deadline has passed, or the device can take no more. The wait
// also reads input, and stops before it writes when the read buffer is full: what a far end that floods
// the line left there is dropped first, as the port object drops a flood anyway. A wait that ends
// without writing for another reason ends the write at once instead of being tried again until the
// deadline.
void QtSerialLibrary::writeOut(QSerialPort& serial, const QDeadlineTimer& deadline) {
    while (serial.bytesToWrite() > 0 && !deadline.hasExpired() && !broken(serial)) {
        if (serial.bytesAvailable() >= ReadBufferSize) serial.skip(serial.bytesAvailable());
        const int waitMs = static_cast<int>(std::min<qint64>(deadline.remainingTime(), INT_MAX));
        if (!serial.waitForBytesWritten(waitMs) && serial.bytesAvailable() < ReadBufferSize) return;
    }
}

int QtSerialLibrary::sio_SetWriteTimeouts(int port, std::uint32_t totalTimeoutMs) {
    OpenPort* p = find(port);
    if (!p) return NotOpen;
    p->writeTimeoutMs = totalTimeoutMs;
    return 0;
}

int QtSerialLibrary::sio_GetWriteTimeouts(int port, std::uint32_t& totalTimeoutMs) {
    OpenPort* p = find(port);
    if (!p) return NotOpen;
    totalTimeoutMs = p->writeTimeoutMs;
    return 0;
}
