#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The archive's blocks keep their numbers as 32-bit little-endian words, whatever the machine.

inline void PutLittleEndian32(std::vector<uint8_t>& Out, size_t At, uint32_t Value) {
    Out[At] = static_cast<uint8_t>(Value);
    Out[At + 1] = static_cast<uint8_t>(Value >> 8);
    Out[At + 2] = static_cast<uint8_t>(Value >> 16);
    Out[At + 3] = static_cast<uint8_t>(Value >> 24);
}

inline uint32_t LittleEndian32(const uint8_t* Data) {
    return static_cast<uint32_t>(Data[0]) | static_cast<uint32_t>(Data[1]) << 8 |
           static_cast<uint32_t>(Data[2]) << 16 | static_cast<uint32_t>(Data[3]) << 24;
}
