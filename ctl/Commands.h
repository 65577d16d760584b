// The commands of tmx810ctl: each checks its values, opens the port, talks to the module and prints.
#pragma once
#include <atomic>
#include <functional>

#include "Options.h"

namespace ctl {

// Set from a signal handler: watch and scan end after the request on the line.
extern std::atomic<bool> StopRequested;

// Runs the command of `options`, `serve` for serve (prometheus-cpp is linked only where serve runs); the
// exit code.
int RunCommand(const Options& options, const std::function<int(const Options&)>& serve);

}  // namespace ctl
