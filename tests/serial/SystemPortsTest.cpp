// The system's serial devices as the command line lists them, against the window's list from
// QSerialPortInfo: one numbering needs one list.
#include <gtest/gtest.h>

#include <algorithm>

#include "serial/PortMap.h"
#include "serial/SystemPorts.h"

TEST(SystemPorts, ListsTheDevicesThatQSerialPortInfoLists) {
    std::vector<std::string> window;
    for (const QString& device : PortMap::systemDevices()) window.push_back(device.toStdString());
    std::vector<std::string> core = SystemPorts::Devices();
    std::sort(window.begin(), window.end());
    std::sort(core.begin(), core.end());
    EXPECT_EQ(core, window);
}
