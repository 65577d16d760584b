// The exit codes a script can trust.
#pragma once
#include "client/ModuleClient.h"

namespace ctl {

enum ExitCode : int {
    Done = 0,
    BadUsage = 1,     // bad usage or value: nothing was sent
    PortNotOpen = 2,  // the port did not open
    NoReply = 3,
    BadReply = 4,         // check, length, station
    ExceptionReply = 5,   // the module refused, the exception named
    ReadBackDiffers = 6,  // the module reads back another value than was written
};

constexpr ExitCode ExitCodeOf(client::Fault fault) {
    switch (fault) {
        case client::Fault::NoReply:
            return NoReply;
        case client::Fault::BadReply:
            return BadReply;
        case client::Fault::Exception:
            return ExceptionReply;
        case client::Fault::ReadBackDiffers:
            return ReadBackDiffers;
    }
    return BadReply;
}

inline constexpr const char* ExitCodesHelp = R"(Exit codes:
  0  done
  1  bad usage or value (nothing was sent)
  2  the port did not open
  3  no reply
  4  bad reply (check, length, station)
  5  exception reply (named)
  6  read-back differs from what was written
watch: 0 when every sample was read, else the code of the last that failed. scan: 0 when a module
answered, 3 when none did, 2 when no port opened.)";

}  // namespace ctl
