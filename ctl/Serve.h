// tmx810ctl serve: every line of a plant polled, its modules' temperatures served as Prometheus metrics
// on /metrics. SIGHUP reads the plant file again (a bad file is refused, with its line, and the running
// plant kept); SIGTERM and Ctrl-C end it cleanly.
#pragma once
#include "Options.h"

namespace ctl {

int Serve(const Options& options);

}  // namespace ctl
