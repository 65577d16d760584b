/*
 * Gives port numbers to device paths, first from settings entries and then from device listings.
 * NamedPorts turns the settings into the map that the constructor stores, and a refresh leaves
 * those numbers as they are. A refresh first drops devices that are numbered already, then lets
 * returning adapters take back their number, and only then sorts the rest into the free ones.
 * Entries of devices_ are never erased, so the number of an unplugged device stays taken.
 */
#include "serial/PortNumbering.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <tuple>

#include "platform/Trimmed.h"

namespace {
namespace fs = std::filesystem;

bool contains(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// Resolves links to the real path; empty when that fails, as for a device that is not there.
std::string canonical(const std::string& path) {
    std::error_code error;
    const fs::path target = fs::canonical(path, error);
    return error ? std::string() : target.string();
}

// Sort key of a device: USB adapters first, then modems (ACM), then the rest; within each by the name's
// stem and its trailing number taken as a number, so ttyUSB2 comes before ttyUSB10.
auto naturalKey(const std::string& device) {
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole string is the name.
    const std::string name = device.substr(device.rfind('/') + 1);
    std::size_t digitsAt = name.size();
    while (digitsAt > 0 && std::isdigit(static_cast<unsigned char>(name[digitsAt - 1]))) --digitsAt;
    const std::string stem = name.substr(0, digitsAt);
    const std::string digits = name.substr(digitsAt);
    // 0 when there are no digits, as many digits as a number holds
    const unsigned long long number = digits.empty() ? 0 : std::stoull(digits.substr(0, 19));
    const int group = stem == "ttyUSB" ? 0 : stem == "ttyACM" ? 1 : 2;
    // /dev/ttyUSB10 gives (0, "ttyUSB", 10, path). The full path comes last to order devices that
    // tie on the rest, such as ttyS1 and ttyS01.
    return std::make_tuple(group, stem, number, device);
}

// True when `device` is the path `named` or the device that path leads to (a /dev/serial/by-id link).
bool names(const std::string& named, const std::string& device) {
    if (named == device) return true;
    const std::string target = canonical(named);
    // Two paths that both fail to resolve give equal empty strings; without the empty check they
    // would pass for one device.
    return !target.empty() && target == canonical(device);
}

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Why a [Ports] value cannot name a device; nothing when it can.
std::optional<PortNumbering::Problem> badPath(const std::string& device) {
    using Problem = PortNumbering::Problem;
    // Comes first because a network address does not begin with / and would be refused below.
    if (PortNumbering::IsNetworkPort(device)) return std::nullopt;
    if (device.empty()) return Problem::NoPath;
    if (device.find('~') != std::string::npos) return Problem::Tilde;
    if (device.front() != '/') return Problem::RelativePath;
    return std::nullopt;
}
}  // namespace

bool PortNumbering::IsNetworkPort(std::string_view device) {
    return device.starts_with("tcp://") || device.starts_with("modbus-tcp://");
}

std::optional<int> PortNumbering::NumberOf(std::string_view name) {
    // At least one and at most nine characters follow COM, so front() below has a character to
    // read and std::stoi cannot overflow an int.
    if (name.size() < 4 || name.size() > 12 || !equalIgnoringCase(name.substr(0, 3), "COM"))
        return std::nullopt;
    const std::string_view digits = name.substr(3);
    if (digits.front() == '0' || !std::all_of(digits.begin(), digits.end(), [](char c) {
            return std::isdigit(static_cast<unsigned char>(c));
        }))
        return std::nullopt;
    return std::stoi(std::string(digits));
}

PortNumbering::Named PortNumbering::NamedPorts(const std::vector<Setting>& settings,
                                               std::vector<Unusable>* unusable) {
    const auto refuse = [unusable](const std::string& entry, Problem why) {
        if (unusable) unusable->push_back({entry, why});
    };
    const std::string section = "Ports";
    Named named;
    for (const Setting& s : settings) {
        if (!equalIgnoringCase(s.section, section)) continue;
        const std::string device(Trimmed(s.value, " \t\r\n"));
        const std::string entry = '[' + s.section + "] " + s.key + '=' + device;
        // A key that is no port name becomes 0, which the range check below refuses along with
        // COM101.
        const int n = NumberOf(s.key).value_or(0);
        if (s.section != section) {
            refuse(entry, Problem::Section);
        } else if (n < 1 || n > LastPort) {
            refuse(entry, Problem::Name);
        } else if (const auto why = badPath(device)) {
            refuse(entry, *why);
        } else {
            // COM3 and com3 are the same number: the later usable entry replaces the earlier.
            named[n] = device;
        }
    }
    return named;
}

PortNumbering::PortNumbering(Named named, Devices devices) : source_(std::move(devices)) {
    // The numbers are copied out before the map is moved from.
    for (const auto& [n, device] : named) named_.insert(n);
    devices_ = std::move(named);
}

void PortNumbering::refresh() {
    // Read before the listing: a device that comes while the list is made changes the generation
    // again, so the next refreshIfChanged lists once more.
    listedGeneration_ = source_.generation ? source_.generation() : 0;
    listed_ = true;
    refresh(source_.list ? source_.list() : std::vector<std::string>());
}

void PortNumbering::refreshIfChanged() {
    // Without a generation function there is no telling whether anything changed, so every call
    // lists.
    if (!listed_ || !source_.generation || source_.generation() != listedGeneration_) refresh();
}

bool PortNumbering::known(const std::string& device) const {
    return std::any_of(devices_.begin(), devices_.end(),
                       [&](const auto& entry) { return names(entry.second, device); });
}

// A device that is new by its name but carries the by-id name of a numbered device that is gone takes
// over that device's number: the same adapter, back under another name.
bool PortNumbering::takeBack(const std::string& device, const std::vector<std::string>& found) {
    const std::string id = source_.idOf ? source_.idOf(device) : std::string();
    if (id.empty()) return false;
    for (auto& [n, numbered] : devices_) {
        const auto was = ids_.find(n);
        // Skips ports fixed by the settings, numbers with no recorded id or another one, and
        // devices still listed, so a second adapter with the same id cannot take a number in use.
        if (named_.count(n) || was == ids_.end() || was->second != id || contains(found, numbered)) continue;
        numbered = device;
        return true;
    }
    return false;
}

void PortNumbering::refresh(const std::vector<std::string>& found) {
    std::vector<std::string> fresh;
    for (const std::string& device : found)
        if (!known(device) && !contains(fresh, device) && !takeBack(device, found)) fresh.push_back(device);
    std::sort(fresh.begin(), fresh.end(),
              [](const std::string& a, const std::string& b) { return naturalKey(a) < naturalKey(b); });
    int n = 1;
    for (const std::string& device : fresh) {
        while (devices_.count(n)) ++n;
        // With 2 taken, three fresh devices get 1, 3 and 4.
        devices_[n] = device;
    }
    if (!source_.idOf) return;
    for (const auto& [number, device] : devices_) {
        if (named_.count(number) || !contains(found, device)) continue;
        // An empty id does not overwrite the recorded one, which takeBack needs once the device is
        // gone.
        if (const std::string id = source_.idOf(device); !id.empty()) ids_[number] = id;
    }
}

std::string PortNumbering::device(int n) const {
    const auto it = devices_.find(n);
    return it == devices_.end() ? std::string() : it->second;
}

std::vector<int> PortNumbering::absent() const {
    std::vector<int> numbers;
    for (const int n : named_) {
        std::error_code error;
        // The error_code overload does not throw; a path that cannot be checked counts as absent.
        if (!fs::exists(devices_.at(n), error)) numbers.push_back(n);
    }
    return numbers;
}
