// The plant that `tmx810ctl serve` polls: where /metrics is served and each line with its port, line
// settings, stations and timing. Read in full and checked before anything is opened; every refusal
// names its line in the file.
#pragma once
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "client/Line.h"

namespace ctl {

struct PlantLine {
    std::string name;  // the `line` label of its metrics
    std::string port;  // COM<n>, a device, tcp://HOST:PORT or modbus-tcp://HOST:PORT
    client::LineSettings line;
    std::vector<std::uint8_t> stations;
    client::Milliseconds interval{1000};  // between the starts of two rounds over its stations
    client::Milliseconds timeout{500};    // for each reply
    client::Milliseconds latency{100};    // network ports: what the network may add to a round trip
    bool operator==(const PlantLine&) const = default;
};

struct Plant {
    std::string listen = "127.0.0.1:9810";  // HOST:PORT of the metrics
    std::vector<PlantLine> lines;
    bool operator==(const Plant&) const = default;
};

// Why a file is refused; line 0 is the file as a whole.
struct PlantError {
    int line;
    std::string reason;
    bool operator==(const PlantError&) const = default;
};

std::variant<Plant, PlantError> ParsePlant(std::string_view text);

inline constexpr const char* PlantFileHelp = R"(Plant file of serve (INI; # and ; start comments):
  [serve]        listen = HOST:PORT of /metrics (default 127.0.0.1:9810)
  [line NAME]    port = COM3, a device, tcp://HOST:PORT or modbus-tcp://HOST:PORT; stations = 1-4,7;
                 baud, parity, stop-bits (default 9600 none 1); interval = seconds between rounds
                 (default 1); timeout = ms per reply (500); latency = ms for a network port (100)
  Metrics: tmx810_temperature_celsius{line,station,channel} (none for a failed sensor),
  tmx810_sensor_fault, tmx810_module_temperature_celsius, tmx810_up, tmx810_last_good_read_timestamp_seconds,
  tmx810_{reads,timeouts,bad_replies,exceptions,link_losses}_total, tmx810_line_*.)";

}  // namespace ctl
