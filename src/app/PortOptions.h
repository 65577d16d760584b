// The settings of the window's port in section [Config] beside the remembered selections, for real
// RS-485 lines: Echo=auto|on|off (the adapter's echo of what is sent, see modbus::EchoFilter; auto when
// absent) and RS485=on|off (the kernel's RS-485 mode, RTS raised while sending; off when absent). A value
// that is neither is said in the monitor and the default kept.
#pragma once
#include <string>
#include <vector>

#include "protocol/Echo.h"

class SettingsStore;

struct PortOptions {
    modbus::EchoMode echo = modbus::EchoMode::Auto;
    bool rs485 = false;
    std::vector<std::string> unusable;  // "串口设置未使用: [Config] Echo=maybe: 须为 auto, on 或 off"
};

PortOptions ReadPortOptions(const SettingsStore& settings);
