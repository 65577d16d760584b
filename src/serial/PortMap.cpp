#include "serial/PortMap.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSerialPortInfo>
#include <QSettings>
#include <algorithm>
#include <tuple>

namespace {
// Sort key of a device: USB adapters first, then modems (ACM), then the rest; within each by the name's
// stem and its trailing number taken as a number, so ttyUSB2 comes before ttyUSB10.
auto naturalKey(const QString& device) {
    const QString name = device.section('/', -1);
    qsizetype digitsAt = name.size();
    while (digitsAt > 0 && name[digitsAt - 1].isDigit()) --digitsAt;
    const QString stem = name.left(digitsAt);
    const qulonglong number = name.mid(digitsAt).toULongLong();  // 0 when there are no digits
    const int group = stem == u"ttyUSB" ? 0 : stem == u"ttyACM" ? 1 : 2;
    return std::make_tuple(group, stem, number, device);
}

// True when `device` is the path `named` or the device that path leads to (a /dev/serial/by-id link).
bool names(const QString& named, const QString& device) {
    if (named == device) return true;
    const QString target = QFileInfo(named).canonicalFilePath();
    return !target.isEmpty() && target == QFileInfo(device).canonicalFilePath();
}
}  // namespace

PortMap::PortMap(Named named, const QStringList& found) : devices_(std::move(named)) { refresh(found); }

PortMap PortMap::fromSystem(QSettings& settings) {
#ifdef Q_OS_WIN
    Q_UNUSED(settings);
    PortMap com;
    com.comNames_ = true;
    return com;
#else
    return PortMap(namedPorts(settings), systemDevices());
#endif
}

PortMap::Named PortMap::namedPorts(QSettings& settings) {
    static const QRegularExpression key(QStringLiteral("^COM([1-9][0-9]{0,8})$"),
                                        QRegularExpression::CaseInsensitiveOption);
    Named named;
    settings.beginGroup(QStringLiteral("Ports"));
    for (const QString& k : settings.childKeys()) {
        const auto match = key.match(k);
        const QString device = settings.value(k).toString().trimmed();
        if (match.hasMatch() && !device.isEmpty()) named[match.captured(1).toInt()] = device;
    }
    settings.endGroup();
    return named;
}

QStringList PortMap::systemDevices() {
    QStringList devices;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) devices << info.systemLocation();
    return devices;
}

void PortMap::refresh(const QStringList& found) {
    if (comNames_) return;
    QStringList fresh;
    for (const QString& device : found) {
        const bool known = std::any_of(devices_.begin(), devices_.end(),
                                       [&](const auto& entry) { return names(entry.second, device); });
        if (!known && !fresh.contains(device)) fresh << device;
    }
    std::sort(fresh.begin(), fresh.end(),
              [](const QString& a, const QString& b) { return naturalKey(a) < naturalKey(b); });
    int n = 1;
    for (const QString& device : fresh) {
        while (devices_.count(n)) ++n;
        devices_[n] = device;
    }
}

QString PortMap::device(int n) const {
    if (comNames_) return n >= 1 ? QStringLiteral("COM%1").arg(n) : QString();
    const auto it = devices_.find(n);
    return it == devices_.end() ? QString() : it->second;
}
