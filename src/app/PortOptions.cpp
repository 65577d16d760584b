#include "app/PortOptions.h"

#include "app/SettingsStore.h"

namespace {
std::string unusable(const char* key, const QString& value, const char* allowed) {
    return std::string("串口设置未使用: [Config] ") + key + "=" + value.toStdString() + ": 须为 " + allowed;
}
}  // namespace

PortOptions ReadPortOptions(const SettingsStore& settings) {
    PortOptions options;
    const QString echo = settings.GetSetting("Config", "Echo", "auto");
    if (const auto mode = modbus::ParseEchoMode(echo.toStdString()))
        options.echo = *mode;
    else
        options.unusable.push_back(unusable("Echo", echo, "auto, on 或 off"));
    const QString rs485 = settings.GetSetting("Config", "RS485", "off");
    if (rs485 == "on" || rs485 == "off")
        options.rs485 = rs485 == "on";
    else
        options.unusable.push_back(unusable("RS485", rs485, "on 或 off"));
    return options;
}
