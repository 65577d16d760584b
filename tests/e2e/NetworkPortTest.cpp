// The window on a port that [Ports] names as a network address: listed with the address as its tooltip,
// opened, and every channel read through the virtual module as a serial server and as a gateway.
#include <QComboBox>

#include "ToolOnSim.h"

namespace {
constexpr int NetworkPort = 12;

class NetworkPorts : public ToolOnSim, public ::testing::WithParamInterface<const char*> {
  protected:
    NetworkPorts() : ToolOnSim({GetParam(), "127.0.0.1:0", "--temps", "23.5", "--quiet"}, NetworkPort) {}
};
}  // namespace

TEST_P(NetworkPorts, ThePortListShowsTheAddressAndTheReadsGoThrough) {
    auto* ports = form::control<QComboBox>(window, "ComboPort");
    const int entry = ports->findText("COM12");
    ASSERT_GE(entry, 0) << "the network port is listed";
    EXPECT_EQ(ports->itemData(entry, Qt::ToolTipRole).toString().toStdString(), sim.device());
    ASSERT_NO_FATAL_FAILURE(openPort("COM12"));
    ASSERT_TRUE(press("Command12"));  // the eight channels
    for (int channel = 1; channel <= 8; ++channel)
        EXPECT_EQ(view().text("CH" + std::to_string(channel)), "23.5") << channel;
    EXPECT_TRUE(messenger.shown.empty());
}

INSTANTIATE_TEST_SUITE_P(SerialServerAndGateway, NetworkPorts, ::testing::Values("--tcp", "--modbus-tcp"),
                         [](const auto& info) {
                             return std::string(info.param[2] == 't' ? "Rtu" : "ModbusTcp");
                         });
