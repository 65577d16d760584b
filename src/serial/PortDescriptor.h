// The descriptor of a QSerialPort that a driver's own requests (serial/LineDriver.h) go to; none (-1)
// where a port is no descriptor (Windows).
#pragma once
#include <QSerialPort>

namespace serial {

inline int DescriptorOf(const QSerialPort& port) {
#ifdef Q_OS_UNIX
    return port.handle();
#else
    Q_UNUSED(port);
    return -1;
#endif
}

}  // namespace serial
