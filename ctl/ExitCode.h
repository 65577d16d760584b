// The exit codes a script can trust.
#pragma once
#include "client/ModuleClient.h"

namespace ctl {

enum ExitCode : int {
    Done = 0,
    BadUsage = 1,     // bad usage or value: nothing was sent
    PortNotOpen = 2,  // the port did not open, is in use, or its device went away
    NoReply = 3,
    BadReply = 4,         // check, length, station
    ExceptionReply = 5,   // the module refused, the exception named
    ReadBackDiffers = 6,  // the module reads back another value than was written
    AtOldSettings = 7,    // after re-addressing: not found at the new settings, still at the old ones
    ModuleLost = 8,       // after re-addressing: found at neither; the report says where it was last seen
    NotCalibrated = 9,    // calibrate: a channel was not calibrated, its reason reported
    OutputLost = 10,      // standard output or the report did not take a record (a full disk, a closed pipe)
    LinkLost = 11,        // a network port's connection broke (reset, closed) or could not be made again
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
        case client::Fault::LinkLost:
            return LinkLost;
    }
    return BadReply;
}

inline constexpr const char* ExitCodesHelp = R"(Exit codes:
  0  done
  1  bad usage or value (nothing was sent)
  2  the port did not open, does not take the line settings asked for, is in use by another program
     (named), or its device went away
  3  no reply
  4  bad reply (check, length, station), or an echo that differs: a collision on the bus; profile save:
     the module holds a value no profile can carry
  5  exception reply (named)
  6  read-back differs from what was written
  7  re-addressed module not found at its new settings; it still answers at its old ones (named)
  8  re-addressed module found at neither its new nor its old settings (where it was last seen named)
  9  calibrate: a channel was not calibrated (fault, not stable, correction refused, off target)
  10 standard output or the --report file could not be written (why on standard error); the command
     ended there
  11 a network port's connection was reset or closed by the far end, or could not be made again
watch: 0 when every sample was read, else the code of the last that failed. scan: 0 when a module
answered, 4 when stations answered but none as a module, 3 when none did, 2 when no port opened.
apply --line: 0 when every module was applied, else the code of the last that failed.)";

}  // namespace ctl
