// The window's settings file read without Qt, for the command line: where it is and its entries, read
// as QSettings writes them on Linux (INI: [section], key=value).
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "serial/PortNumbering.h"

namespace SettingsFile {
// $XDG_CONFIG_HOME, else ~/.config, then <store>/<store>.conf; empty when neither variable is set.
std::string UserPath(const std::string& store);
// The entries of an INI text: comments (; or #) and blank lines skipped; keys and sections with
// %XX escapes decoded; a value trimmed, unquoted ("…"), its backslash escapes taken, ended by a ;
// outside quotes.
std::vector<PortNumbering::Setting> Entries(std::string_view text);
// The entries of the file at `path`; none when it cannot be read.
std::vector<PortNumbering::Setting> Read(const std::string& path);
}  // namespace SettingsFile
