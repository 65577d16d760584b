// The layout of the module panels of the main window: a control table (places in twips, relative to the
// window or to their frame), the buttons of each channel's rows, and the value lists whose entry index is
// the code a register holds.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "platform/Form.h"

namespace lists {
inline const std::vector<std::string> Types{"K", "J", "R", "S", "T", "E", "B", "N"};
// The rate of each baud-rate code; "不支持" for a code the module does not offer.
extern const std::vector<std::string> Bauds;
inline const std::vector<std::string> Parities{"NONE", "ODD", "EVEN"};
inline const std::vector<std::string> StopBits{"1.0", "1.5", "2.0"};
}  // namespace lists

const std::vector<ControlRow>& ModuleControls();

// The buttons of one channel's rows in the three panels of eight channels.
struct ChannelButtons {
    const char* temperatureRead;
    const char* offsetSet;
    const char* offsetRead;
    const char* typeSet;
    const char* typeRead;
};
// Channel n's buttons are entry n - 1.
const std::array<ChannelButtons, 8>& ChannelRows();
