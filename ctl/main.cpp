// tmx810ctl: the TMX-810 from the command line, for production lines, scripts and logging.
#ifndef __linux__
#include <QCoreApplication>
#endif

#include "Commands.h"
#include "Options.h"

int main(int argc, char** argv) {
    ctl::Options options;
    if (auto code = ctl::ParseCommandLine(argc, argv, options)) return *code;
#ifndef __linux__
    QCoreApplication app(argc, argv);  // QtSerialPort's notifiers need one; on Linux nothing does
#endif
    return ctl::RunCommand(options);
}
