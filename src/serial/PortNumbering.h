// Port numbers and the devices they name, without Qt: the one numbering that the window (PortMap) and
// the command line share. The settings section "Ports" names ports (key COM<n>, value a device path);
// the devices the system reports take the other numbers from 1 up, in natural order: ttyUSB*, then
// ttyACM*, then the rest. A number once given holds for the run; a device that appears later takes the
// lowest free number, and an adapter that comes back under another name keeps its number when its
// /dev/serial/by-id link says that it is the same adapter. The system is asked for its devices only at a
// refresh, never when the numbering is made.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class PortNumbering {
  public:
    using Named = std::map<int, std::string>;

    // Where the devices come from: the system, or a list that a test keeps.
    struct Devices {
        // The devices there are now, in any order.
        std::function<std::vector<std::string>()> list;
        // The stable name of a device (the /dev/serial/by-id link to it); empty when it has none.
        std::function<std::string(const std::string& device)> idOf;
        // Changes whenever a device may have come or gone.
        std::function<std::int64_t()> generation;
    };

    // One entry of a settings file as written: its section, key and value.
    struct Setting {
        std::string section;
        std::string key;
        std::string value;
    };

    // Why a [Ports] entry cannot be used; each front end says it in its own words.
    enum class Problem {
        Section,       // a section "Ports" spelt in another case
        Name,          // a key that is not COM1 to COM<LastPort> without leading zeros
        NoPath,        // an empty value
        Tilde,         // a ~, which is not expanded
        RelativePath,  // a path that does not begin with /
    };
    // A [Ports] entry that cannot be used: the entry as written, and why.
    struct Unusable {
        std::string entry;
        Problem why;
        bool operator==(const Unusable&) const = default;
    };

    // The highest port number that the port list tries.
    static constexpr int LastPort = 100;

    // n of "COM<n>" (any case, no leading zero); nothing for any other name.
    static std::optional<int> NumberOf(std::string_view name);
    // "COM<n>": the name of port n.
    static std::string NameOf(int n) { return "COM" + std::to_string(n); }
    // A [Ports] value that names a module behind the network (tcp://, modbus-tcp://) rather than a device.
    static bool IsNetworkPort(std::string_view device);

    // The section "Ports" of `settings`: keys COM1 to COM100 with a full device path as value. The
    // entries that cannot be used, there and in a section named "Ports" in another case, go to
    // `unusable`.
    static Named NamedPorts(const std::vector<Setting>& settings, std::vector<Unusable>* unusable = nullptr);

    PortNumbering() = default;
    PortNumbering(Named named, Devices devices);

    // Numbers the devices of `found` that have no number yet; numbers already given keep their devices.
    void refresh(const std::vector<std::string>& found);
    // Lists the devices again and numbers the new ones.
    void refresh();
    // The same, but only when a device may have come or gone since the last listing.
    void refreshIfChanged();

    // The device of port n; empty when none.
    std::string device(int n) const;
    bool isNamed(int n) const { return named_.count(n) != 0; }
    // The named ports whose device is not there now.
    std::vector<int> absent() const;

  private:
    bool known(const std::string& device) const;
    bool takeBack(const std::string& device, const std::vector<std::string>& found);

    std::map<int, std::string> devices_;
    std::set<int> named_;
    // The by-id name each numbered device had when it was last seen.
    std::map<int, std::string> ids_;
    Devices source_;
    bool listed_ = false;
    std::int64_t listedGeneration_ = 0;
};
