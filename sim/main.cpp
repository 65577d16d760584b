// tmx810-sim: a virtual TMX-810 on a pseudo-terminal or a serial device.
#include <BuildSettings.h>

#include <cstdio>
#include <exception>

#include "Options.h"
#include "Simulator.h"

// Parses the command line, then builds a simulator and returns the result of its run as the exit
// status. Help and version print to stdout and exit with 0 before a simulator exists; a usage
// error exits with 2, an exception from the simulator with 1.
int main(int argc, char** argv) {
    sim::Options options;
    try {
        options = sim::parseOptions({argv + 1, argv + argc});
    } catch (const sim::UsageError& error) {
        std::fprintf(stderr, "tmx810-sim: %s\nTry 'tmx810-sim --help' for more information.\n", error.what());
        return 2;
    }
    if (options.help) {
        std::fputs(sim::usage().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("tmx810-sim %s\n", build::Version);
        return 0;
    }
    try {
        sim::Simulator simulator(options);
        return simulator.run();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "tmx810-sim: %s\n", error.what());
        return 1;
    }
}
