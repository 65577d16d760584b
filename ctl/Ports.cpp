#include "Ports.h"

#include <QRegularExpression>
#include <QSerialPortInfo>
#include <QSettings>

#include "serial/PortMap.h"

namespace ctl {
namespace {
// The window's settings store.
QSettings windowSettings() {
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, "tmx810-config", "tmx810-config");
}

std::string descriptionOf(const QString& device) {
    const QSerialPortInfo info(device);
    QString text = info.description();
    if (!info.manufacturer().isEmpty()) text += (text.isEmpty() ? "" : ", ") + info.manufacturer();
    if (!info.serialNumber().isEmpty()) text += (text.isEmpty() ? "" : ", ") + info.serialNumber();
    return text.toStdString();
}

std::optional<int> comNumber(const std::string& port) {
    static const QRegularExpression com(QStringLiteral("^COM([1-9][0-9]{0,8})$"),
                                        QRegularExpression::CaseInsensitiveOption);
    const auto match = com.match(QString::fromStdString(port));
    if (!match.hasMatch()) return std::nullopt;
    return match.captured(1).toInt();
}
}  // namespace

std::vector<PortEntry> NumberedPorts() {
    QSettings settings = windowSettings();
    const PortMap::Named named = PortMap::namedPorts(settings);
    const QStringList found = PortMap::systemDevices();
    const PortMap map(named, found);
    // Numbers go up to the highest named one, and one more for each device found.
    const int highest = (named.empty() ? 0 : named.rbegin()->first) + static_cast<int>(found.size());
    std::vector<PortEntry> ports;
    for (int n = 1; n <= highest; ++n) {
        const QString device = map.device(n);
        if (device.isEmpty()) continue;
        const bool isNamed = named.count(n) != 0;
        std::string description = descriptionOf(device);
        if (isNamed) description += (description.empty() ? "" : "; ") + std::string("named in [Ports]");
        ports.push_back({"COM" + std::to_string(n), device.toStdString(), description});
    }
    return ports;
}

std::string DeviceOf(const std::string& port) {
    const auto n = comNumber(port);
    if (!n) return port;
    QSettings settings = windowSettings();
    return PortMap::fromSystem(settings).device(*n).toStdString();
}

}  // namespace ctl
