// The scan of port numbers 1 to 100 at load (GetComPortList) on its own, on this machine's serial
// devices as the running program finds them, plus the virtual module's pseudo-terminal named as COM1.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "platform/QtPlatform.h"
#include "serial/PortMap.h"
#include "serial/QtSerialLibrary.h"
#include "serial/cComm.h"
#include "support/SimProcess.h"

namespace {
std::unique_ptr<SimProcess> sim;

void ScanPorts1To100(benchmark::State& state) {
    const PortMap ports({{1, QString::fromStdString(sim->device())}}, PortMap::systemDevices());
    QtSerialLibrary serial(ports);
    QtTickCounter ticks;
    cComm comm(serial, ticks);
    std::vector<std::int32_t> found;
    for (auto _ : state) benchmark::DoNotOptimize(comm.GetComPortList(found));
    state.counters["found"] = comm.GetComPortList(found);
}
BENCHMARK(ScanPorts1To100)->Unit(benchmark::kMillisecond);

// What the program does before the scan: ask the system for its serial devices.
void ListSystemDevices(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(PortMap::systemDevices());
    state.counters["found"] = static_cast<double>(PortMap::systemDevices().size());
}
BENCHMARK(ListSystemDevices)->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    sim = std::make_unique<SimProcess>(std::vector<std::string>{"--quiet"});
    benchmark::RunSpecifiedBenchmarks();
    sim.reset();
    benchmark::Shutdown();
    return 0;
}
