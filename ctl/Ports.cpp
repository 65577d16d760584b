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

// The window's numbering of the ports there are now.
PortMap systemMap(QSettings& settings) {
    PortMap map = PortMap::fromSystem(settings);
    map.refresh();
    return map;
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
    const PortMap map = systemMap(settings);
    std::vector<PortEntry> ports;
    for (int n = 1; n <= PortMap::LastPort; ++n) {
        const QString device = map.device(n);
        const bool isNamed = named.count(n) != 0;
        // On Windows every number names COMn: only those the system has are listed.
        if (device.isEmpty() || (!isNamed && QSerialPortInfo(device).isNull())) continue;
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
    return systemMap(settings).device(*n).toStdString();
}

}  // namespace ctl
