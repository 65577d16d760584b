// Several modules on one line: each answers requests to its own station, one of them those to
// station 0, and any of them can be unplugged from the line and plugged in again.
#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "Module.h"

namespace sim {

class Bus {
  public:
    struct Slot {
        Module module;
        bool plugged = true;         // unplugged, it hears and answers nothing
        bool goneAtPowerUp = false;  // at its next power-up it leaves the line (a module that dies)
    };

    // One module for each setup, in this order, powered up at `powerOn` with identifiers of their own.
    Bus(const std::vector<ModuleSetup>& setups, TimePoint powerOn);

    std::size_t size() const { return slots_.size(); }
    Slot& operator[](std::size_t index) { return slots_.at(index); }
    const Slot& operator[](std::size_t index) const { return slots_.at(index); }

    // The modules whose station is `station` now, plugged or not.
    std::vector<std::size_t> at(std::uint16_t station) const;

    // Why a module at these line settings does not hear the client; empty when it does.
    using Deafness = std::function<std::string(const CommSettings&)>;
    struct Takers {
        std::vector<std::size_t> modules;  // several: their replies collide
        std::string why;                   // when there are none
    };
    // The plugged modules that take a request to `station`: those at that station that hear it; for
    // station 0, the one at the lowest station of those that hear it, as replies from all of them
    // would collide.
    Takers take(std::uint8_t station, const Deafness& deaf) const;

    // Powers module `index` up (stored settings into use) with an identifier no other module has.
    void powerUp(std::size_t index, TimePoint now);

    // What the line carries when `frames` go out at once: a line at rest is at 1 and a sender
    // driving a 0 wins, so bit by bit the AND of them all, the longest frame's tail as it is.
    static Bytes collide(const std::vector<Bytes>& frames);

  private:
    void makeIdentifierUnique(std::size_t index);

    std::vector<Slot> slots_;
};

}  // namespace sim
