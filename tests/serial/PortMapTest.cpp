#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>

#include "serial/PortMap.h"

namespace {
constexpr int kLastChecked = 12;

// Every number from -1 to kLastChecked: the device expected, empty where none is.
void expectNumbering(const PortMap& map, const std::map<int, QString>& expected, const char* name) {
    for (int n = -1; n <= kLastChecked; ++n) {
        const auto it = expected.find(n);
        EXPECT_EQ(map.device(n), it == expected.end() ? QString() : it->second) << name << ": COM" << n;
    }
}
}  // namespace

TEST(PortMap, NumbersNamedAndFoundDevicesByItsRules) {
    const struct {
        const char* name;
        PortMap::Named named;
        QStringList found;
        std::map<int, QString> expected;
    } cases[] = {
        {"nothing named, nothing found", {}, {}, {}},
        {"a named port wins, whatever is found",
         {{3, "/dev/serial/by-id/usb-FTDI_A1"}, {5, "/tmp/pty/a"}},
         {},
         {{3, "/dev/serial/by-id/usb-FTDI_A1"}, {5, "/tmp/pty/a"}}},
        {"USB adapters, then ACM modems, then the rest, each in natural order",
         {},
         {"/dev/ttyS1", "/dev/ttyUSB10", "/dev/ttyACM0", "/dev/ttyUSB2", "/dev/ttyS0", "/dev/ttyS10",
          "/dev/ttyACM1", "/dev/ttyS2"},
         {{1, "/dev/ttyUSB2"},
          {2, "/dev/ttyUSB10"},
          {3, "/dev/ttyACM0"},
          {4, "/dev/ttyACM1"},
          {5, "/dev/ttyS0"},
          {6, "/dev/ttyS1"},
          {7, "/dev/ttyS2"},
          {8, "/dev/ttyS10"}}},
        {"found devices skip the numbers that are named",
         {{1, "/tmp/pty/a"}, {3, "/tmp/pty/b"}},
         {"/dev/ttyUSB1", "/dev/ttyUSB0", "/dev/ttyACM0"},
         {{1, "/tmp/pty/a"},
          {2, "/dev/ttyUSB0"},
          {3, "/tmp/pty/b"},
          {4, "/dev/ttyUSB1"},
          {5, "/dev/ttyACM0"}}},
        {"a named device is not numbered a second time, nor is a device found twice",
         {{4, "/dev/ttyUSB0"}},
         {"/dev/ttyUSB0", "/dev/ttyUSB1", "/dev/ttyUSB1"},
         {{1, "/dev/ttyUSB1"}, {4, "/dev/ttyUSB0"}}},
    };
    for (const auto& c : cases) expectNumbering(PortMap(c.named, c.found), c.expected, c.name);
}

TEST(PortMap, NumbersHoldForTheRunAndANewDeviceTakesTheLowestFreeNumber) {
    PortMap map({{2, "/tmp/pty/a"}}, {"/dev/ttyUSB1", "/dev/ttyACM0"});
    expectNumbering(map, {{1, "/dev/ttyUSB1"}, {2, "/tmp/pty/a"}, {3, "/dev/ttyACM0"}}, "at start");

    // ttyUSB0 would sort first, yet the numbers already given stay.
    map.refresh({"/dev/ttyUSB0", "/dev/ttyUSB1", "/dev/ttyACM0"});
    expectNumbering(map, {{1, "/dev/ttyUSB1"}, {2, "/tmp/pty/a"}, {3, "/dev/ttyACM0"}, {4, "/dev/ttyUSB0"}},
                    "after ttyUSB0 appeared");

    // Devices unplugged keep their numbers, and come back under them.
    map.refresh({});
    map.refresh({"/dev/ttyACM0", "/dev/ttyUSB7", "/dev/ttyUSB3"});
    expectNumbering(map,
                    {{1, "/dev/ttyUSB1"},
                     {2, "/tmp/pty/a"},
                     {3, "/dev/ttyACM0"},
                     {4, "/dev/ttyUSB0"},
                     {5, "/dev/ttyUSB3"},
                     {6, "/dev/ttyUSB7"}},
                    "after an unplug and two new adapters");
}

TEST(PortMap, ALinkNamedInPortsStandsForTheDeviceItLeadsTo) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString device = dir.filePath("ttyUSB0");
    const QString link = dir.filePath("usb-FTDI_A1");
    QFile file(device);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(QFile::link(device, link));

    const PortMap map({{3, link}}, {device, dir.filePath("ttyUSB1")});
    expectNumbering(map, {{1, dir.filePath("ttyUSB1")}, {3, link}}, "by-id link");
}

TEST(PortMap, ReadsPortsFromTheSettingsAndNumbersTheSystemsDevicesAroundThem) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QSettings settings(dir.filePath("tmx810-config.conf"), QSettings::IniFormat);
    settings.setValue("Ports/COM3", "/tmp/x/a");
    settings.setValue("Ports/com7", " /dev/serial/by-id/usb-FTDI_A1 ");
    settings.setValue("Ports/COM0", "/dev/zero-is-no-port");
    settings.setValue("Ports/COMX", "/dev/not-a-number");
    settings.setValue("Ports/COM5", "");
    settings.setValue("Ports/LPT1", "/dev/lp0");
    settings.setValue("Config/ComPort", "2");

    const PortMap::Named expectedNamed = {{3, "/tmp/x/a"}, {7, "/dev/serial/by-id/usb-FTDI_A1"}};
    EXPECT_EQ(PortMap::namedPorts(settings), expectedNamed);

    // The machine's own devices (this one has /dev/ttyS0) fill the numbers that are not named.
    const QStringList system = PortMap::systemDevices();
    PortMap map = PortMap::fromSystem(settings);
    map.refresh();
    EXPECT_EQ(map.device(3), "/tmp/x/a");
    EXPECT_EQ(map.device(7), "/dev/serial/by-id/usb-FTDI_A1");
    QSet<QString> numbered;
    for (int n = 1; n <= system.size() + 2; ++n)
        if (n != 3 && n != 7 && !map.device(n).isEmpty()) numbered.insert(map.device(n));
    EXPECT_EQ(numbered, QSet<QString>(system.begin(), system.end()));
}
