#include "serial/PortMap.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSerialPortInfo>
#include <QSettings>
#include <algorithm>
#include <tuple>

#include "serial/NetworkPortLibrary.h"

#ifdef Q_OS_UNIX
#include <grp.h>
#include <sys/stat.h>
#endif

namespace {
const QString ById = QStringLiteral("/dev/serial/by-id");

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

// The /dev/serial/by-id link that leads to `device`, empty when none does.
QString byIdLink(const QString& device) {
    const QString target = QFileInfo(device).canonicalFilePath();
    if (target.isEmpty()) return {};
    const QDir dir(ById);
    for (const QFileInfo& link : dir.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
        if (link.canonicalFilePath() == target) return link.absoluteFilePath();
    return {};
}

// The time of the last change of a directory, in nanoseconds; 0 when it is not there.
qint64 changedAt(const QString& dir) {
#ifdef Q_OS_UNIX
    struct stat s {};
    if (::stat(QFile::encodeName(dir).constData(), &s) != 0) return 0;
    return static_cast<qint64>(s.st_mtim.tv_sec) * 1'000'000'000 + s.st_mtim.tv_nsec;
#else
    return QFileInfo(dir).lastModified().toMSecsSinceEpoch();
#endif
}

// Why a [Ports] value cannot name a device; empty when it can.
QString badPath(const QString& device) {
    if (IsNetworkPort(device)) return {};
    if (device.isEmpty()) return QStringLiteral("没有设备路径");
    if (device.contains('~')) return QStringLiteral("路径中的 ~ 不会展开, 请写完整路径");
    if (!device.startsWith('/')) return QStringLiteral("须为完整路径, 以 / 开头");
    return {};
}
}  // namespace

PortMap::PortMap(Named named, const QStringList& found) {
    for (const auto& [n, device] : named) named_.insert(n);
    devices_ = std::move(named);
    source_ = {.list = [found] { return found; }, .idOf = {}, .generation = [] { return qint64{0}; }};
    refresh();
}

PortMap PortMap::listing(Named named, Devices devices) {
    PortMap map;
    for (const auto& [n, device] : named) map.named_.insert(n);
    map.devices_ = std::move(named);
    map.source_ = std::move(devices);
    return map;
}

PortMap PortMap::fromSystem(QSettings& settings) {
#ifdef Q_OS_WIN
    Q_UNUSED(settings);
    PortMap com;
    com.comNames_ = true;
    return com;
#else
    std::vector<Unusable> unusable;
    PortMap map = listing(namedPorts(settings, &unusable), systemSource());
    map.unusable_ = std::move(unusable);
    return map;
#endif
}

PortMap::Named PortMap::namedPorts(QSettings& settings, std::vector<Unusable>* unusable) {
    static const QRegularExpression key(QStringLiteral("^COM([1-9][0-9]{0,2})$"),
                                        QRegularExpression::CaseInsensitiveOption);
    const auto refuse = [unusable](const QString& entry, const QString& why) {
        if (unusable) unusable->push_back({entry, why});
    };
    Named named;
    const QString section = QStringLiteral("Ports");
    for (const QString& group : settings.childGroups()) {
        if (group.compare(section, Qt::CaseInsensitive) != 0) continue;
        settings.beginGroup(group);
        for (const QString& k : settings.childKeys()) {
            const QString device = settings.value(k).toString().trimmed();
            const QString entry = '[' + group + "] " + k + '=' + device;
            const auto match = key.match(k);
            const int n = match.hasMatch() ? match.captured(1).toInt() : 0;
            if (group != section) {
                refuse(entry, QStringLiteral("节名须为 [Ports]"));
            } else if (n < 1 || n > LastPort) {
                refuse(entry, QStringLiteral("端口名须为 COM1 到 COM%1, 不带前导零").arg(LastPort));
            } else if (const QString why = badPath(device); !why.isEmpty()) {
                refuse(entry, why);
            } else {
                named[n] = device;
            }
        }
        settings.endGroup();
    }
    return named;
}

QStringList PortMap::systemDevices() {
    QStringList devices;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) devices << info.systemLocation();
    return devices;
}

PortMap::Devices PortMap::systemSource() {
    return {.list = systemDevices, .idOf = byIdLink, .generation = [] {
                return changedAt(QStringLiteral("/dev")) ^ (changedAt(ById) << 1);
            }};
}

QString PortMap::groupOf(const QString& device) {
#ifdef Q_OS_UNIX
    struct stat s {};
    if (::stat(QFile::encodeName(device).constData(), &s) != 0) return {};
    const group* owner = ::getgrgid(s.st_gid);
    return owner ? QString::fromLocal8Bit(owner->gr_name) : QString();
#else
    Q_UNUSED(device);
    return {};
#endif
}

void PortMap::refresh() {
    if (comNames_) return;
    listedGeneration_ = source_.generation ? source_.generation() : 0;
    listed_ = true;
    refresh(source_.list());
}

void PortMap::refreshIfChanged() {
    if (!listed_ || !source_.generation || source_.generation() != listedGeneration_) refresh();
}

bool PortMap::known(const QString& device) const {
    return std::any_of(devices_.begin(), devices_.end(),
                       [&](const auto& entry) { return names(entry.second, device); });
}

// A device that is new by its name but carries the by-id name of a numbered device that is gone takes
// over that device's number: the same adapter, back under another name.
bool PortMap::takeBack(const QString& device, const QStringList& found) {
    const QString id = source_.idOf ? source_.idOf(device) : QString();
    if (id.isEmpty()) return false;
    for (auto& [n, numbered] : devices_) {
        const auto was = ids_.find(n);
        if (named_.count(n) || was == ids_.end() || was->second != id || found.contains(numbered)) continue;
        numbered = device;
        return true;
    }
    return false;
}

void PortMap::refresh(const QStringList& found) {
    if (comNames_) return;
    QStringList fresh;
    for (const QString& device : found)
        if (!known(device) && !fresh.contains(device) && !takeBack(device, found)) fresh << device;
    std::sort(fresh.begin(), fresh.end(),
              [](const QString& a, const QString& b) { return naturalKey(a) < naturalKey(b); });
    int n = 1;
    for (const QString& device : fresh) {
        while (devices_.count(n)) ++n;
        devices_[n] = device;
    }
    if (!source_.idOf) return;
    for (const auto& [number, device] : devices_) {
        if (named_.count(number) || !found.contains(device)) continue;
        if (const QString id = source_.idOf(device); !id.isEmpty()) ids_[number] = id;
    }
}

QString PortMap::device(int n) const {
    if (comNames_) return n >= 1 ? QStringLiteral("COM%1").arg(n) : QString();
    const auto it = devices_.find(n);
    return it == devices_.end() ? QString() : it->second;
}

std::vector<int> PortMap::absent() const {
    std::vector<int> numbers;
    for (const int n : named_)
        if (!QFileInfo::exists(devices_.at(n))) numbers.push_back(n);
    return numbers;
}
