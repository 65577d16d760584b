/*
 * Wraps PortNumbering, which works on standard strings, in Qt types. Settings and device lists are
 * converted on the way in, and device paths and refusal reasons on the way out. Where comNames_ is
 * set, the numbering is bypassed: the refreshes do nothing and device builds its answer from the
 * port number alone.
 */
#include "serial/PortMap.h"

#include <QCoreApplication>
#include <QFile>
#include <QSerialPortInfo>
#include <QSettings>

#include "serial/SystemPorts.h"

namespace {
std::string local(const QString& text) { return text.toStdString(); }
QString qt(const std::string& text) { return QString::fromStdString(text); }

std::vector<std::string> local(const QStringList& list) {
    std::vector<std::string> items;
    for (const QString& item : list) items.push_back(local(item));
    return items;
}

PortNumbering::Named local(const PortMap::Named& named) {
    PortNumbering::Named ports;
    for (const auto& [n, device] : named) ports[n] = local(device);
    return ports;
}

// The window's words for why a [Ports] entry is not used.
QString wordsOf(PortNumbering::Problem problem) {
    // There is no default, so a compiler can warn when a new Problem lacks a case. RelativePath
    // leaves the switch for the return below, which also gives any other value some words.
    switch (problem) {
        case PortNumbering::Problem::Section:
            return QCoreApplication::translate("PortMap", "节名须为 [Ports]");
        case PortNumbering::Problem::Name:
            return QCoreApplication::translate("PortMap", "端口名须为 COM1 到 COM%1, 不带前导零")
                .arg(PortMap::LastPort);
        case PortNumbering::Problem::NoPath:
            return QCoreApplication::translate("PortMap", "没有设备路径");
        case PortNumbering::Problem::Tilde:
            return QCoreApplication::translate("PortMap", "路径中的 ~ 不会展开, 请写完整路径");
        case PortNumbering::Problem::RelativePath:
            break;
    }
    return QCoreApplication::translate("PortMap", "须为完整路径, 以 / 开头");
}

PortNumbering::Devices local(const PortMap::Devices& devices) {
    PortNumbering::Devices source;
    // Only functions that are set get wrapped. Wrapping an empty one would make it look set, and
    // calling it would throw. The lambdas hold copies, so they may outlive `devices`.
    if (devices.list) source.list = [list = devices.list] { return local(list()); };
    if (devices.idOf)
        source.idOf = [idOf = devices.idOf](const std::string& d) { return local(idOf(qt(d))); };
    if (devices.generation) source.generation = [generation = devices.generation] { return generation(); };
    return source;
}
}  // namespace

// Works on a fixed list: the lambda keeps its own copy of `found`, there is no idOf, and the
// generation stays 0. The ports are read at once.
PortMap::PortMap(Named named, const QStringList& found)
    : numbering_(local(named), {.list = [found] { return local(found); },
                                .idOf = {},
                                .generation = [] { return std::int64_t{0}; }}) {
    refresh();
}

// Does not call refresh itself, unlike the constructor that takes a found list.
PortMap PortMap::listing(Named named, Devices devices) {
    PortMap map;
    map.numbering_ = PortNumbering(local(named), local(devices));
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
    std::vector<PortNumbering::Setting> entries;
    // All groups are read, not just [Ports], so that entries under a misspelled section can be
    // reported as refused.
    for (const QString& group : settings.childGroups()) {
        settings.beginGroup(group);
        for (const QString& key : settings.childKeys())
            entries.push_back({local(group), local(key), local(settings.value(key).toString())});
        // Must pair with beginGroup, or the next group would be looked up inside this one.
        settings.endGroup();
    }
    std::vector<PortNumbering::Unusable> refused;
    Named named;
    for (const auto& [n, device] : PortNumbering::NamedPorts(entries, &refused)) named[n] = qt(device);
    // Refused entries are appended to what the caller's list already holds; with a null pointer
    // they are dropped.
    if (unusable)
        for (const auto& [entry, why] : refused) unusable->push_back({qt(entry), wordsOf(why)});
    return named;
}

QStringList PortMap::systemDevices() {
    QStringList devices;
    // systemLocation gives the full path, such as /dev/ttyUSB0, where portName would give only
    // ttyUSB0. Paths in the settings must be full as well.
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) devices << info.systemLocation();
    return devices;
}

PortMap::Devices PortMap::systemSource() {
    return {.list = systemDevices,
            .idOf = [](const QString& device) { return qt(SystemPorts::ByIdLink(local(device))); },
            .generation = [] { return static_cast<qint64>(SystemPorts::Generation()); }};
}

QString PortMap::groupOf(const QString& device) {
    // The path goes to the system in the encoding Qt uses for file names, and the group name comes
    // back in the local 8-bit one, so neither uses the UTF-8 helpers above.
    return QString::fromLocal8Bit(SystemPorts::GroupOf(QFile::encodeName(device).toStdString()));
}

void PortMap::refresh() {
    if (!comNames_) numbering_.refresh();
}

void PortMap::refreshIfChanged() {
    if (!comNames_) numbering_.refreshIfChanged();
}

// Takes a list the caller already has instead of asking the device source again.
void PortMap::refresh(const QStringList& found) {
    if (!comNames_) numbering_.refresh(local(found));
}

QString PortMap::device(int n) const {
    // Numbers below 1 give an empty string; there is no upper limit here, and the port need not
    // exist.
    if (comNames_) return n >= 1 ? QString::fromStdString(PortNumbering::NameOf(n)) : QString();
    return qt(numbering_.device(n));
}

std::vector<int> PortMap::absent() const { return numbering_.absent(); }
