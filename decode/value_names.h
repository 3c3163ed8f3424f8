// Keywords for coded fields that several writers share.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace morvane {

class CConsole;

std::string_view SurfaceName(uint16_t code);
// The keyword of a flag attribute.
constexpr std::string_view TrueFalse(bool value) { return value ? "TRUE" : "FALSE"; }
std::string DesignatorName(uint8_t code);
std::string RunwayNumberName(uint8_t code);
// The VOR class keyword; an unknown class reports "Error: unknown VOR Type"
// on standard error (waiting for Enter only at an interactive terminal) and
// gives the empty text.
std::string_view VorTypeName(uint8_t code, CConsole& console);

// Fuel kinds, indexed by fuel number k; availability of kind k is in bits
// 2k and 2k+1 of the fuel field (0 not offered, 1 unknown, 2 prior request,
// 3 available).
inline constexpr int kFuelKinds = 13;
inline constexpr std::string_view FuelTypeNames[kFuelKinds] = {
    "73",   "87",    "100",   "130",  "145",  "MOGAS", "JET",
    "JETA", "JETA1", "JETAP", "JETB", "JET4", "JET5"};

}  // namespace morvane
