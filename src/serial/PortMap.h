// Port numbers and the devices they name. On Windows port n is COMn. Elsewhere the settings section
// "Ports" names ports (key COM<n>, value a device path); the devices the system reports take the other
// numbers from 1 up, in natural order: ttyUSB*, then ttyACM*, then the rest. A number once given holds for
// the run; a device that appears later takes the lowest free number.
#pragma once
#include <QString>
#include <QStringList>
#include <map>

class QSettings;

class PortMap {
  public:
    using Named = std::map<int, QString>;

    // named: port number -> device path; found: the devices the system reports, in any order.
    PortMap(Named named, const QStringList& found);
    // The running system: "Ports" of `settings` and the devices QSerialPortInfo finds.
    static PortMap fromSystem(QSettings& settings);

    // The section "Ports": keys COM<n> with n from 1 up and a device path as value; others are ignored.
    static Named namedPorts(QSettings& settings);
    // The system locations (/dev/ttyUSB0 ...) of the serial devices the system reports now.
    static QStringList systemDevices();

    // Numbers the devices of `found` that have no number yet; numbers already given never change.
    void refresh(const QStringList& found = systemDevices());
    // The device of port n; empty when none.
    QString device(int n) const;

  private:
    PortMap() = default;

    bool comNames_ = false;
    std::map<int, QString> devices_;
};
