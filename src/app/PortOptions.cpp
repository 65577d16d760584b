/*
 * Reads two keys of [Config] into PortOptions, each checked on its own: a recognised value sets
 * its field, any other leaves the default and adds a translated line naming the key, the value and
 * the allowed words.
 */
#include "app/PortOptions.h"

#include <QCoreApplication>

#include "app/SettingsStore.h"

namespace {
std::string unusable(const char* key, const QString& value, const QString& allowed) {
    return QCoreApplication::translate("PortOptions", "串口设置未使用: [Config] %1=%2: 须为 %3")
        .arg(QString::fromLatin1(key), value, allowed)
        .toStdString();
}
}  // namespace

PortOptions ReadPortOptions(const SettingsStore& settings) {
    PortOptions options;
    const QString echo = settings.GetSetting("Config", "Echo", "auto");
    if (const auto mode = modbus::ParseEchoMode(echo.toStdString()))
        options.echo = *mode;
    else
        options.unusable.push_back(
            unusable("Echo", echo, QCoreApplication::translate("PortOptions", "auto, on 或 off")));
    const QString rs485 = settings.GetSetting("Config", "RS485", "off");
    // The match is exact: "ON" or "1" is refused and rs485 stays false.
    if (rs485 == "on" || rs485 == "off")
        options.rs485 = rs485 == "on";
    else
        options.unusable.push_back(
            unusable("RS485", rs485, QCoreApplication::translate("PortOptions", "on 或 off")));
    return options;
}
