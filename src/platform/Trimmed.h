// Text without the white space around it, as the settings file, profiles and plant files are read.
#pragma once
#include <string_view>

inline std::string_view Trimmed(std::string_view text, std::string_view space = " \t\r") {
    const auto first = text.find_first_not_of(space);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}
