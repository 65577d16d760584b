// Why a port did not open, in words that say what to do: the device is missing, another program holds
// it, or the user may not open it (with the group that may, and how to join it).
#pragma once
#include <QSerialPort>
#include <string>

namespace ctl {
std::string WhyNotOpen(const std::string& device, QSerialPort::SerialPortError error,
                       const std::string& errorText);
}  // namespace ctl
