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

}  // namespace ctl
