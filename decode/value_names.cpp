/*
 * Maps numeric codes to the document's keywords, by table position or by a switch. Codes outside
 * the known range are handled differently by each function: as decimal, as hexadecimal, as a fixed
 * word, or as nullopt for the caller to deal with.
 */
#include "decode/value_names.h"

#include <fmt/compile.h>
#include <fmt/format.h>

#include <charconv>

namespace morvane {

namespace {

// The position in the table is the code, so an entry put in or taken out renames all that follow
// it.
constexpr std::string_view kSurfaceNames[24] = {
    "CONCRETE",   "GRASS",      "WATER", "",        "ASPHALT", "",      "",       "CLAY",
    "SNOW",       "ICE",        "",      "",        "DIRT",    "CORAL", "GRAVEL", "OIL_TREATED",
    "STEEL_MATS", "BITUMINOUS", "BRICK", "MACADAM", "PLANKS",  "SAND",  "SHALE",  "TARMAC"};

constexpr std::string_view kDesignatorNames[5] = {"NONE", "LEFT", "RIGHT", "CENTER", "WATER"};

constexpr std::string_view kCompassRunwayNames[8] = {"NORTH", "NORTHEAST", "EAST", "SOUTHEAST",
                                                     "SOUTH", "SOUTHWEST", "WEST", "NORTHWEST"};

}  // namespace

std::string NameOr(std::span<const std::string_view> names, uint32_t code) {
  if (code < names.size()) return std::string(names[code]);
  // Ten characters hold the largest 32-bit value, 4294967295; to_chars adds no terminator, so the
  // string is built up to `end`.
  char digits[10];
  auto end = std::to_chars(digits, digits + sizeof digits, code).ptr;
  return std::string(digits, end);
}

std::string_view SurfaceName(uint16_t code) {
  return code < 24 ? kSurfaceNames[code] : std::string_view("UNKNOWN");
}

std::string DesignatorName(uint8_t code) {
  if (code < 5) return std::string(kDesignatorNames[code]);
  // Code 5, the first without a keyword, gives "0x5".
  return fmt::format(FMT_COMPILE("{:#x}"), static_cast<unsigned>(code));
}

std::string RunwayNumberName(uint8_t code) {
  if (code <= 36) return fmt::format(FMT_COMPILE("{}"), static_cast<int>(code));
  // Codes 37 to 44 are compass directions: 40 takes entry 3, "SOUTHEAST", while 45 falls through
  // and gives "0x2d".
  if (code <= 44) return std::string(kCompassRunwayNames[code - 37]);
  return fmt::format(FMT_COMPILE("{:#x}"), static_cast<unsigned>(code));
}

std::optional<std::string_view> VorTypeName(uint8_t code) {
  // Code 4 has no keyword although its neighbours do, so it gives nullopt.
  switch (code) {
    case 1:
      return "TERMINAL";
    case 2:
      return "LOW";
    case 3:
      return "HIGH";
    case 5:
      return "VOT";
    default:
      return std::nullopt;
  }
}

}  // namespace morvane
