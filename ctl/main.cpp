// tmx810ctl: the TMX-810 from the command line, for production lines, scripts and logging. Built twice on
// Linux: tmx810ctl, which hands serve on to tmx810ctl-serve (TMX_SERVE_PROGRAM, its path), and that one.
#ifndef __linux__
#include <QCoreApplication>
#endif

#include "Commands.h"
#include "Options.h"
#ifdef TMX_SERVE_PROGRAM
#include "HandOn.h"
#else
#include "Serve.h"
#endif

int main(int argc, char** argv) {
    ctl::Options options;
    if (auto code = ctl::ParseCommandLine(argc, argv, options)) return *code;
#ifndef __linux__
    QCoreApplication app(argc, argv);  // QtSerialPort's notifiers need one; on Linux nothing does
#endif
#ifdef TMX_SERVE_PROGRAM
    const auto serve = [argv](const ctl::Options&) { return ctl::HandOn(TMX_SERVE_PROGRAM, argv); };
#else
    const auto serve = ctl::Serve;
#endif
    return ctl::RunCommand(options, serve);
}
