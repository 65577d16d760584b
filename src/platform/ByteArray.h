// A zero-based array of unsigned 8-bit values; every frame travels as one.
#pragma once
#include <cstdint>
#include <vector>

using ByteArray = std::vector<std::uint8_t>;
