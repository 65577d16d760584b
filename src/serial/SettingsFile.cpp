/*
 * Finds a settings file in the user's configuration directory and turns its INI text into a flat
 * list of section, key and value entries. Read loads the whole file and passes it to Entries,
 * which walks it line by line, carries the latest section header along and decodes names and
 * values by different rules. A file that cannot be opened gives the same empty list as an empty
 * one.
 */
#include "serial/SettingsFile.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/Trimmed.h"
#include "protocol/HexText.h"

namespace SettingsFile {
namespace {
using modbus::HexDigitValue;

// A key or section name with its %XX escapes decoded.
std::string unescapedName(std::string_view text) {
    std::string name;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A % without two hex digits after it stays as it is: a%20b becomes "a b", while %General
        // keeps its % because G is no hex digit.
        if (text[i] == '%' && i + 2 < text.size() && HexDigitValue(text[i + 1]) >= 0 &&
            HexDigitValue(text[i + 2]) >= 0) {
            name += static_cast<char>(HexDigitValue(text[i + 1]) * 16 + HexDigitValue(text[i + 2]));
            i += 2;
        } else {
            name += text[i];
        }
    }
    return name;
}

char escaped(char c) {
    switch (c) {
        case 'n':
            return '\n';
        case 't':
            return '\t';
        case 'r':
            return '\r';
        case '0':
            return '\0';
        default:
            return c;  // \\ \" \; and any other character stand for themselves
    }
}

// A value as QSettings takes it as text: quotes keep spaces and ; and commas; an unquoted comma makes a
// list, which is no text (empty).
std::string unescapedValue(std::string_view text) {
    std::string value;
    std::size_t kept = 0;  // what quotes or escapes hold: never trimmed
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            quoted = !quoted;
        } else if (c == '\\' && i + 1 < text.size()) {
            value += escaped(text[++i]);
        } else if (!quoted && c == ';') {
            break;
        } else if (!quoted && c == ',') {
            return {};
        } else {
            value += c;
        }
        // Shields the text so far from the trimming below. For "x "  ;note the quoted part leaves
        // kept at 2, so the two blanks before the ; go and the quoted one stays.
        if (quoted || c == '\\') kept = value.size();
    }
    while (value.size() > kept && (value.back() == ' ' || value.back() == '\t')) value.pop_back();
    return value;
}
}  // namespace

std::string UserPath(const std::string& store) {
    std::string base;
    // A variable that is set but empty counts as unset. With only HOME=/home/u, the store app
    // gives /home/u/.config/app/app.conf.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config)
        base = config;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = std::string(home) + "/.config";
    else
        return {};
    return base + "/" + store + "/" + store + ".conf";
}

std::vector<PortNumbering::Setting> Entries(std::string_view text) {
    std::vector<PortNumbering::Setting> entries;
    // Empty until the first header, so keys above it are listed with an empty section.
    std::string section;
    for (std::size_t from = 0; from < text.size();) {
        // A last line without a newline ends at the text's size; from then lies past the end and
        // the loop stops.
        const std::size_t end = std::min(text.find('\n', from), text.size());
        const std::string_view line = Trimmed(text.substr(from, end - from));
        from = end + 1;
        if (line.empty() || line.front() == ';' || line.front() == '#') continue;
        if (line.front() == '[' && line.back() == ']') {
            section = unescapedName(Trimmed(line.substr(1, line.size() - 2)));
            continue;
        }
        // Splitting comes before decoding, so a%3Db=1 gives the key a=b. Repeated keys are all
        // kept, in file order.
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        entries.push_back({section, unescapedName(Trimmed(line.substr(0, equals))),
                           unescapedValue(Trimmed(line.substr(equals + 1)))});
    }
    return entries;
}

std::vector<PortNumbering::Setting> Read(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return Entries(text.str());
}

}  // namespace SettingsFile
