/*
 * Checks how device paths get their COM numbers, from lists given by hand, from a settings file
 * with the machine's own devices, and from FakeDevices, which a test can plug and pull. Named
 * ports hold their numbers, and found devices fill the lowest free ones in sorted order. A number
 * once given stays with its device across refreshes, and moves to a new path only when the same
 * by-id name comes back there and the old path is gone.
 */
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
    // -1 and 0 are no ports and have to give an empty path, as do the numbers above the last
    // device expected.
    for (int n = -1; n <= kLastChecked; ++n) {
        const auto it = expected.find(n);
        EXPECT_EQ(map.device(n), it == expected.end() ? QString() : it->second) << name << ": COM" << n;
    }
}
}  // namespace

// With 1 and 3 named, the found devices sort to ttyUSB0, ttyUSB1, ttyACM0 and take 2, 4 and 5.
// Natural order compares the digits as a number, which puts ttyUSB2 before ttyUSB10.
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
    // ttyUSB1 and ttyUSB0 are missing from this list too, yet 1 and 4 stay taken. The new adapters
    // are numbered in sorted order, not in list order, so ttyUSB3 gets 5 and ttyUSB7 gets 6.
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
    // The file has to exist for the link to lead to it; ttyUSB1 below is just a path in the list.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(QFile::link(device, link));

    const PortMap map({{3, link}}, {device, dir.filePath("ttyUSB1")});
    // device(3) gives the link as it was named, not its target. The target counts as the same
    // device and gets no second number, so ttyUSB1 takes 1.
    expectNumbering(map, {{1, dir.filePath("ttyUSB1")}, {3, link}}, "by-id link");
}

TEST(PortMap, ReadsPortsFromTheSettingsAndNumbersTheSystemsDevicesAroundThem) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QSettings settings(dir.filePath("tmx810-config.conf"), QSettings::IniFormat);
    settings.setValue("Ports/COM3", "/tmp/x/a");
    // Lower case in the key and spaces around the path do no harm: this is read as port 7 with the
    // path trimmed.
    settings.setValue("Ports/com7", " /dev/serial/by-id/usb-FTDI_A1 ");
    // From here on no entry names a port: 0 is out of range, X is no number, COM5 has no path,
    // LPT1 is no COM port and Config is another section.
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
    // Two numbers are named, so the found devices reach size + 2 at most: six of them would take
    // 1, 2, 4, 5, 6 and 8.
    for (int n = 1; n <= system.size() + 2; ++n)
        if (n != 3 && n != 7 && !map.device(n).isEmpty()) numbered.insert(map.device(n));
    EXPECT_EQ(numbered, QSet<QString>(system.begin(), system.end()));
}

namespace {
// A device list that the test changes: plugging in and pulling out adapters, each with its by-id name.
struct FakeDevices {
    std::map<QString, QString> present;  // device -> by-id name ("" none)
    // Goes up with each plug and pull, which is how refreshIfChanged() can tell that a new listing
    // is needed.
    qint64 generation = 0;
    int listings = 0;

    void plug(const QString& device, const QString& id = {}) {
        present[device] = id;
        ++generation;
    }
    void pull(const QString& device) {
        present.erase(device);
        ++generation;
    }
    // The lambdas hold this, so the FakeDevices object has to outlive the map that uses them.
    PortMap::Devices source() {
        return {.list =
                    [this] {
                        ++listings;
                        QStringList devices;
                        for (const auto& [device, id] : present) devices << device;
                        return devices;
                    },
                .idOf =
                    [this](const QString& device) {
                        const auto it = present.find(device);
                        // A device that is gone gives the same empty name as one without a by-id
                        // name, so the map can match a returning adapter only by a name it noted
                        // earlier.
                        return it == present.end() ? QString() : it->second;
                    },
                .generation = [this] { return generation; }};
    }
};
}  // namespace

TEST(PortMap, ListsNothingUntilARefreshAndThenOnlyWhenADeviceCameOrWent) {
    FakeDevices devices;
    devices.plug("/dev/ttyUSB0");
    PortMap map = PortMap::listing({{2, "/tmp/pty/a"}}, devices.source());
    EXPECT_EQ(devices.listings, 0) << "making the map lists nothing";
    // ttyUSB0 is plugged in but not listed yet, so 1 is empty, while the named port needs no
    // listing.
    EXPECT_EQ(map.device(1), QString());
    EXPECT_EQ(map.device(2), "/tmp/pty/a");

    map.refreshIfChanged();
    EXPECT_EQ(devices.listings, 1) << "never listed: lists";
    map.refreshIfChanged();
    EXPECT_EQ(devices.listings, 1) << "nothing came or went";
    map.refresh();
    EXPECT_EQ(devices.listings, 2) << "asked for again: lists";
    devices.plug("/dev/ttyACM0");
    map.refreshIfChanged();
    EXPECT_EQ(devices.listings, 3);
    expectNumbering(map, {{1, "/dev/ttyUSB0"}, {2, "/tmp/pty/a"}, {3, "/dev/ttyACM0"}}, "after a plug-in");
}

TEST(PortMap, AnAdapterBackUnderANewNameKeepsItsNumberByItsById) {
    const QString a = "/dev/serial/by-id/usb-FTDI_A1-if00-port0";
    const QString b = "/dev/serial/by-id/usb-Prolific_B2-if00-port0";
    FakeDevices devices;
    devices.plug("/dev/ttyUSB0", a);
    devices.plug("/dev/ttyUSB1", b);
    devices.plug("/dev/ttyUSB2");  // no by-id name
    PortMap map = PortMap::listing({}, devices.source());
    map.refresh();
    expectNumbering(map, {{1, "/dev/ttyUSB0"}, {2, "/dev/ttyUSB1"}, {3, "/dev/ttyUSB2"}}, "at start");

    // A re-plugged while its old node was still held: the kernel gives it ttyUSB3. C is new.
    devices.pull("/dev/ttyUSB0");
    devices.plug("/dev/ttyUSB3", a);
    devices.plug("/dev/ttyUSB4", "/dev/serial/by-id/usb-C3");
    map.refreshIfChanged();
    expectNumbering(map, {{1, "/dev/ttyUSB3"}, {2, "/dev/ttyUSB1"}, {3, "/dev/ttyUSB2"}, {4, "/dev/ttyUSB4"}},
                    "A back as ttyUSB3");

    // An adapter that has no by-id name and comes back elsewhere is a new one; one whose old node is still
    // there does not take another's number.
    devices.pull("/dev/ttyUSB2");
    // Nothing ties this device to the pulled ttyUSB2, so 3 stays with the old path and ttyUSB5
    // gets 5.
    devices.plug("/dev/ttyUSB5");
    devices.plug("/dev/ttyUSB6", b);
    map.refreshIfChanged();
    expectNumbering(map,
                    {{1, "/dev/ttyUSB3"},
                     {2, "/dev/ttyUSB1"},
                     {3, "/dev/ttyUSB2"},
                     {4, "/dev/ttyUSB4"},
                     {5, "/dev/ttyUSB5"},
                     {6, "/dev/ttyUSB6"}},
                    "no by-id, or the old node still there");
}

TEST(PortMap, ANamedPortKeepsItsDeviceAndIsAbsentWhileItIsNotThere) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString there = dir.filePath("there");
    QFile file(there);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    FakeDevices devices;
    devices.plug("/dev/ttyUSB0", "/dev/serial/by-id/usb-A");
    PortMap map = PortMap::listing({{1, dir.filePath("gone")}, {3, there}}, devices.source());
    map.refresh();
    // absent() lists named ports whose path does not exist. Such a number stays reserved, so
    // device(1) still gives its path and the adapter is numbered 2.
    EXPECT_EQ(map.absent(), (std::vector<int>{1}));
    EXPECT_EQ(map.device(1), dir.filePath("gone"));
    EXPECT_EQ(map.device(2), "/dev/ttyUSB0");

    devices.pull("/dev/ttyUSB0");  // a named number is never taken back by a by-id name
    devices.plug("/dev/ttyUSB1", "/dev/serial/by-id/usb-A");
    map.refreshIfChanged();
    EXPECT_EQ(map.device(1), dir.filePath("gone"));
    EXPECT_EQ(map.device(2), "/dev/ttyUSB1");
}

// All cases go into one settings file. Port numbers run from 1 to 100 without a leading zero. COM
// may be written in lower case, as in com4, but a section called ports is refused.
TEST(PortMap, SaysEachPortsEntryThatCannotBeUsedAndWhy) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QSettings settings(dir.filePath("tmx810-config.conf"), QSettings::IniFormat);
    const struct {
        const char* key;
        const char* value;
        const char* entry;
        const char* why;  // null: used
    } cases[] = {
        {"Ports/COM3", "/dev/ttyUSB0", "", nullptr},
        {"Ports/com4", "/dev/ttyUSB1", "", nullptr},
        {"Ports/COM100", "/dev/ttyUSB2", "", nullptr},
        {"Ports/COM01", "/dev/ttyUSB3", "[Ports] COM01=/dev/ttyUSB3",
         "端口名须为 COM1 到 COM100, 不带前导零"},
        {"Ports/COM101", "/dev/ttyUSB4", "[Ports] COM101=/dev/ttyUSB4",
         "端口名须为 COM1 到 COM100, 不带前导零"},
        {"Ports/COM0", "/dev/ttyUSB5", "[Ports] COM0=/dev/ttyUSB5", "端口名须为 COM1 到 COM100, 不带前导零"},
        {"Ports/LPT1", "/dev/lp0", "[Ports] LPT1=/dev/lp0", "端口名须为 COM1 到 COM100, 不带前导零"},
        {"Ports/COM5", "~/tmx810", "[Ports] COM5=~/tmx810", "路径中的 ~ 不会展开, 请写完整路径"},
        {"Ports/COM6", "ttyUSB0", "[Ports] COM6=ttyUSB0", "须为完整路径, 以 / 开头"},
        {"Ports/COM7", "", "[Ports] COM7=", "没有设备路径"},
        {"ports/COM8", "/dev/ttyUSB6", "[ports] COM8=/dev/ttyUSB6", "节名须为 [Ports]"},
        {"Config/ComPort", "2", "", nullptr},
    };
    for (const auto& c : cases) settings.setValue(c.key, c.value);

    std::vector<PortMap::Unusable> unusable;
    const PortMap::Named named = PortMap::namedPorts(settings, &unusable);
    EXPECT_EQ(named, (PortMap::Named{{3, "/dev/ttyUSB0"}, {4, "/dev/ttyUSB1"}, {100, "/dev/ttyUSB2"}}));
    std::vector<PortMap::Unusable> expected;
    // A null reason covers two outcomes: the entry is used as a port or, like Config/ComPort, lies
    // in another section and is neither used nor reported.
    for (const auto& c : cases)
        if (c.why) expected.push_back({c.entry, c.why});
    // The order of the reports is not under test, so both lists are sorted by entry before they
    // are compared.
    const auto byEntry = [](const auto& x, const auto& y) { return x.entry < y.entry; };
    std::sort(expected.begin(), expected.end(), byEntry);
    std::sort(unusable.begin(), unusable.end(), byEntry);
    EXPECT_EQ(unusable, expected);
    // A map made from the same settings keeps the refused entries as well; only their count is
    // compared here.
    EXPECT_EQ(PortMap::fromSystem(settings).unusable().size(), expected.size());
}
