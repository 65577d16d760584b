// tmx810ctl: the TMX-810 from the command line, for production lines, scripts and logging.
#include <QCoreApplication>

#include "Commands.h"
#include "Options.h"

int main(int argc, char** argv) {
    ctl::Options options;
    if (auto code = ctl::ParseCommandLine(argc, argv, options)) return *code;
    QCoreApplication app(argc, argv);  // for the settings store and the port list
    return ctl::RunCommand(options);
}
