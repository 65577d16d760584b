// tmx810ctl serve on Linux: the command line handed on, as it is, to tmx810ctl-serve, the one program
// linked with prometheus-cpp and its web server, so that tmx810ctl loads none of their libraries when it
// starts. The process stays the same: its pid is still the one systemd and the signals know.
#pragma once

namespace ctl {

// Replaces this process with the program at `path`, relative to this program's folder, given `argv`.
// Returns only when it cannot, after saying why: 127 when there is no such program, else 126 (as env(1)).
int HandOn(const char* path, char** argv);

}  // namespace ctl
