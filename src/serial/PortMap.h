// Port numbers and the devices they name, for the window: the numbering of PortNumbering (its rules are
// there, shared with the command line) on Qt's types, its settings and QSerialPortInfo's device list.
// On Windows port n is COMn.
#pragma once
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <vector>

#include "serial/PortNumbering.h"

class QSettings;

class PortMap {
  public:
    using Named = std::map<int, QString>;

    // Where the devices come from: the system, or a list that a test keeps.
    struct Devices {
        // The devices there are now, in any order.
        std::function<QStringList()> list;
        // The stable name of a device (the /dev/serial/by-id link to it); empty when it has none.
        std::function<QString(const QString& device)> idOf;
        // Changes whenever a device may have come or gone.
        std::function<qint64()> generation;
    };

    // A [Ports] entry that cannot be used: the entry as written, and why.
    struct Unusable {
        QString entry;
        QString why;
        bool operator==(const Unusable&) const = default;
    };

    // The highest port number that the port list tries.
    static constexpr int LastPort = PortNumbering::LastPort;

    // named: port number -> device path; found: the devices there are, numbered at once and for good.
    PortMap(Named named, const QStringList& found);
    // named, and the devices of `devices`, listed at each refresh.
    static PortMap listing(Named named, Devices devices);
    // The running system: "Ports" of `settings` and the devices QSerialPortInfo finds.
    static PortMap fromSystem(QSettings& settings);

    // The section "Ports": keys COM1 to COM100 (any case) with a full device path as value. The entries
    // that cannot be used, there and in a section named "Ports" in another case, go to `unusable`.
    static Named namedPorts(QSettings& settings, std::vector<Unusable>* unusable = nullptr);
    // The system locations (/dev/ttyUSB0 ...) of the serial devices the system reports now.
    static QStringList systemDevices();
    // The system's devices, their by-id names and the changes of /dev.
    static Devices systemSource();
    // The group that owns a device (dialout ...); empty where the system has no such thing.
    static QString groupOf(const QString& device);

    // Numbers the devices of `found` that have no number yet; numbers already given keep their devices.
    void refresh(const QStringList& found);
    // Lists the devices again and numbers the new ones.
    void refresh();
    // The same, but only when a device may have come or gone since the last listing.
    void refreshIfChanged();

    // The device of port n; empty when none.
    QString device(int n) const;
    // The entries of "Ports" that cannot be used, found when the map was made from the settings.
    const std::vector<Unusable>& unusable() const { return unusable_; }
    // The named ports whose device is not there now.
    std::vector<int> absent() const;

  private:
    PortMap() = default;

    bool comNames_ = false;
    PortNumbering numbering_;
    std::vector<Unusable> unusable_;
};
