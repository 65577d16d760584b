/*
 * Decides which modules on a shared line take a request and what the line carries when several
 * reply at once. Modules are referred to by slot index, which stays valid because slots are added
 * only in the constructor. Stations are read from the active settings on each call, so a changed
 * station counts from the next lookup.
 */
#include "Bus.h"

#include <algorithm>

namespace sim {

Bus::Bus(const std::vector<ModuleSetup>& setups, TimePoint powerOn) {
    for (const ModuleSetup& setup : setups) {
        slots_.push_back({Module(setup, powerOn), true});
        // Runs after the push, comparing with the slots already there: earlier modules keep their
        // identifiers and the newcomer draws again.
        makeIdentifierUnique(slots_.size() - 1);
    }
}

std::vector<std::size_t> Bus::at(std::uint16_t station) const {
    std::vector<std::size_t> found;
    for (std::size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].module.active().station == station) found.push_back(i);
    return found;
}

Bus::Takers Bus::take(std::uint8_t station, const Deafness& deaf) const {
    Takers takers;
    std::string why;
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        const CommSettings& settings = slots_[i].module.active();
        if (station != 0 && settings.station != station) continue;
        const std::string deafness = slots_[i].plugged
                                         ? deaf(settings)
                                         : "station " + std::to_string(settings.station) + " is unplugged";
        // The first reason found is kept, and it is reported only if no module takes the request.
        if (deafness.empty())
            takers.modules.push_back(i);
        else if (why.empty())
            why = deafness;
    }
    if (station == 0 && !takers.modules.empty()) {
        const auto lowest =
            std::min_element(takers.modules.begin(), takers.modules.end(), [&](auto a, auto b) {
                // On a tie min_element returns the first, so two modules at station 3 yield the
                // lower slot index alone.
                return slots_[a].module.active().station < slots_[b].module.active().station;
            });
        takers.modules = {*lowest};
    }
    if (takers.modules.empty()) takers.why = why.empty() ? "for station " + std::to_string(station) : why;
    return takers;
}

void Bus::powerUp(std::size_t index, TimePoint now) {
    slots_.at(index).module.powerUp(now);
    makeIdentifierUnique(index);
}

void Bus::makeIdentifierUnique(std::size_t index) {
    Module& module = slots_.at(index).module;
    const auto taken = [&] {
        for (std::size_t i = 0; i < slots_.size(); ++i)
            if (i != index && slots_[i].module.identifier() == module.identifier()) return true;
        return false;
    };
    while (taken()) module.drawIdentifier();
}

Bytes Bus::collide(const std::vector<Bytes>& frames) {
    Bytes line;
    for (const Bytes& frame : frames) {
        // Padding with 0xFF keeps a longer frame's tail unchanged under the AND: {0x0F} and {0x3C,
        // 0x55} give {0x0C, 0x55}.
        if (line.size() < frame.size()) line.resize(frame.size(), 0xFF);
        for (std::size_t i = 0; i < frame.size(); ++i) line[i] &= frame[i];
    }
    return line;
}

}  // namespace sim
