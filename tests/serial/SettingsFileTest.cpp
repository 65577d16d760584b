// The window's settings file read without Qt: what QSettings would read from it, and the numbering's
// own rules on its [Ports] entries.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "serial/PortNumbering.h"
#include "serial/SettingsFile.h"

namespace {
std::vector<PortNumbering::Setting> entries(const char* text) { return SettingsFile::Entries(text); }
}  // namespace

// Each value is the one QSettings reads from the same text.
TEST(SettingsFile, ReadsSectionsKeysAndValuesAsQSettingsDoes) {
    // Quotes keep outer spaces, semicolons and the like; without them a ';' starts a comment and
    // the spaces around the value go. A '#' starts a comment only at the beginning of a line. In
    // names, %50 stands for 'P' and %33 for '3'. An unquoted comma makes a list: the entry is
    // still there, but with an empty value.
    const struct {
        const char* text;
        const char* section;
        const char* key;
        const char* value;
    } cases[] = {
        {"[Ports]\nCOM3=/dev/ttyUSB0\n", "Ports", "COM3", "/dev/ttyUSB0"},
        {"[Ports]\r\n  COM3 = /dev/ttyUSB0  \r\n", "Ports", "COM3", "/dev/ttyUSB0"},
        {"[Ports]\nCOM3=\"/tmp/with space \"\n", "Ports", "COM3", "/tmp/with space "},
        {"[Ports]\nCOM3=/tmp/a\\\\b\n", "Ports", "COM3", "/tmp/a\\b"},
        {"[Ports]\nCOM3=/dev/ttyUSB0 ; the bench adapter\n", "Ports", "COM3", "/dev/ttyUSB0"},
        {"[Ports]\nCOM3=\"/tmp/a;b\"\n", "Ports", "COM3", "/tmp/a;b"},
        {"; a comment\n# another\n[%50orts]\nCOM%33=/dev/x\n", "Ports", "COM3", "/dev/x"},
        {"[Ports]\nCOM3=/dev/a # x\n", "Ports", "COM3", "/dev/a # x"},
        {"[Ports]\nCOM3=/dev/a,/dev/b\n", "Ports", "COM3", ""},  // a list, no text
        {"[Config]\nComPort=2\n", "Config", "ComPort", "2"},
    };
    for (const auto& c : cases) {
        const auto read = entries(c.text);
        // Comment lines and section headers are no entries. The check has to stop the test here,
        // since the next lines use read[0].
        ASSERT_EQ(read.size(), 1u) << c.text;
        EXPECT_EQ(read[0].section, c.section) << c.text;
        EXPECT_EQ(read[0].key, c.key) << c.text;
        EXPECT_EQ(read[0].value, c.value) << c.text;
    }
    EXPECT_TRUE(entries("no equals sign\n[Ports]\n\n").empty());
}

#ifndef _WIN32  // the settings file is read this way on Linux only
TEST(SettingsFile, TheUserFileFollowsXdgConfigHome) {
    // Copies the value, because the pointer from getenv may not outlive the setenv calls below,
    // and keeps an unset variable apart from an empty one so that restore can unset it again.
    const auto saved = [](const char* name) {
        const char* value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    };
    const auto restore = [](const char* name, const std::optional<std::string>& value) {
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    };
    const auto config = saved("XDG_CONFIG_HOME"), home = saved("HOME");
    ::setenv("XDG_CONFIG_HOME", "/tmp/cfg", 1);
    // XDG_CONFIG_HOME replaces the whole $HOME/.config part; the name serves as both directory and
    // file name.
    EXPECT_EQ(SettingsFile::UserPath("tmx810-config"), "/tmp/cfg/tmx810-config/tmx810-config.conf");
    ::unsetenv("XDG_CONFIG_HOME");
    ::setenv("HOME", "/home/eng", 1);
    EXPECT_EQ(SettingsFile::UserPath("tmx810-config"), "/home/eng/.config/tmx810-config/tmx810-config.conf");
    // The checks above are EXPECT_, which do not leave the test, so the environment is put back
    // even when one fails.
    restore("XDG_CONFIG_HOME", config);
    restore("HOME", home);
}
#endif

// Upper and lower case are equal, but zero, a leading zero, a sign and trailing characters are
// refused. COM1234567890 gives no number although it would fit in 32 bits.
TEST(PortNumbering, ComNamesAreNumbersWithoutLeadingZeros) {
    const struct {
        const char* name;
        std::optional<int> number;
    } cases[] = {{"COM1", 1},          {"com7", 7},           {"Com100", 100}, {"COM101", 101},
                 {"COM01", {}},        {"COM0", {}},          {"COM", {}},     {"COM3x", {}},
                 {"/dev/ttyUSB0", {}}, {"COM1234567890", {}}, {"COM-1", {}}};
    for (const auto& c : cases) EXPECT_EQ(PortNumbering::NumberOf(c.name), c.number) << c.name;
    for (int n = 1; n <= PortNumbering::LastPort; ++n)
        EXPECT_EQ(PortNumbering::NumberOf(PortNumbering::NameOf(n)), n);
}

// Key names ignore case, so com4 counts, but the section name does not: [ports] is reported as
// unusable. COM7 in [Config] is neither named nor reported.
TEST(PortNumbering, TheSettingsFilesPortsAreNamedAndTheRestSaidUnusable) {
    std::vector<PortNumbering::Unusable> unusable;
    const auto named = PortNumbering::NamedPorts(
        entries("[Ports]\nCOM3=/dev/ttyUSB0\ncom4=/tmp/pty\nCOM01=/dev/x\nCOM5=~/pty\n[ports]\nCOM6=/dev/y\n"
                "[Config]\nCOM7=/dev/z\n"),
        &unusable);
    EXPECT_EQ(named, (PortNumbering::Named{{3, "/dev/ttyUSB0"}, {4, "/tmp/pty"}}));
    using Problem = PortNumbering::Problem;
    // Reported in the order of the file, with section, key and value put together again. A '~' is
    // refused as a path because only a shell would expand it.
    EXPECT_EQ(unusable, (std::vector<PortNumbering::Unusable>{{"[Ports] COM01=/dev/x", Problem::Name},
                                                              {"[Ports] COM5=~/pty", Problem::Tilde},
                                                              {"[ports] COM6=/dev/y", Problem::Section}}));
}
