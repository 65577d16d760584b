// The module panels of the main window, as a control table (places in twips, relative to the window or
// to their frame).
#pragma once
#include <vector>

#include "platform/Form.h"

const std::vector<ControlSpec>& ModuleControls();
