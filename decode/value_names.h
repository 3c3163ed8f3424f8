// Keywords for coded fields that several writers share.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace morvane {

// The table's keyword for `code`, or the code in decimal where the table
// has no entry for it.
std::string NameOr(std::span<const std::string_view> names, uint32_t code);

std::string_view SurfaceName(uint16_t code);
// The keyword of a flag attribute.
constexpr std::string_view TrueFalse(bool value) { return value ? "TRUE" : "FALSE"; }
std::string DesignatorName(uint8_t code);
std::string RunwayNumberName(uint8_t code);
// The VOR class keyword; nullopt for a class that has none (the VOR writer
// reports it).
std::optional<std::string_view> VorTypeName(uint8_t code);

// Fuel kinds, indexed by fuel number k; availability of kind k is in bits
// 2k and 2k+1 of the fuel field (0 not offered, 1 unknown, 2 prior request,
// 3 available).
inline constexpr int kFuelKinds = 13;
inline constexpr std::string_view FuelTypeNames[kFuelKinds] = {
    "73",   "87",    "100",   "130",  "145",  "MOGAS", "JET",
    "JETA", "JETA1", "JETAP", "JETB", "JET4", "JET5"};

}  // namespace morvane
