#include "library/document_census.h"

#include <fmt/format.h>

#include <charconv>

namespace morvane {

namespace {

std::string AttributeOr(const XmlElement& element, std::string_view name) {
  const std::string* value = element.Find(name);
  return value ? *value : std::string();
}

}  // namespace

std::optional<std::string> CoordinateDegrees(std::string_view text) {
  if (text.empty()) return std::nullopt;
  double sign;
  switch (text[0]) {
    case 'N':
    case 'E':
      sign = 1.0;
      break;
    case 'S':
    case 'W':
      sign = -1.0;
      break;
    default:
      return std::nullopt;
  }
  size_t blank = text.find(' ');
  if (blank == std::string_view::npos || blank < 2) return std::nullopt;
  std::string_view wholeText = text.substr(1, blank - 1);
  std::string_view minutesText = text.substr(blank + 1);
  unsigned whole = 0;
  auto [wholeEnd, wholeErr] =
      std::from_chars(wholeText.data(), wholeText.data() + wholeText.size(), whole);
  double minutes = 0;
  auto [minutesEnd, minutesErr] =
      std::from_chars(minutesText.data(), minutesText.data() + minutesText.size(), minutes,
                      std::chars_format::fixed);
  if (wholeErr != std::errc() || wholeEnd != wholeText.data() + wholeText.size() ||
      minutesErr != std::errc() || minutesEnd != minutesText.data() + minutesText.size() ||
      minutes < 0) {
    return std::nullopt;
  }
  double degrees = static_cast<double>(whole) + minutes / 60.0;
  // A position that rounds to zero is written without a sign.
  std::string shown = fmt::format("{:.6f}", sign * degrees);
  if (shown == "-0.000000") shown = "0.000000";
  return shown;
}

CDocumentCensus::CDocumentCensus(FileResult& result)
    : result_(result),
      reader_([this](const XmlElement& e) { OnStart(e); },
              [this](std::string_view name, int depth) { OnEnd(name, depth); }) {
  // Of all elements only the airports' attributes go into the tables.
  reader_.ReadAttributesOf([](std::string_view name) { return name == "Airport"; });
}

void CDocumentCensus::OnStart(const XmlElement& element) {
  for (size_t k = 0; k < kCountedElements.size(); ++k) {
    if (element.name == kCountedElements[k]) ++result_.counts[k];
  }
  if (airport_) {
    if (element.depth == airportDepth_ + 1 && element.name == "Runway") ++airport_->runways;
    return;
  }
  if (element.name != "Airport") return;
  AirportRow row;
  row.ident = AttributeOr(element, "ident");
  row.region = AttributeOr(element, "region");
  row.country = AttributeOr(element, "country");
  row.state = AttributeOr(element, "state");
  row.city = AttributeOr(element, "city");
  row.name = AttributeOr(element, "name");
  row.lat = CoordinateDegrees(AttributeOr(element, "lat")).value_or("");
  row.lon = CoordinateDegrees(AttributeOr(element, "lon")).value_or("");
  // Written in metres with the unit's letter after the number.
  row.alt = AttributeOr(element, "alt");
  if (!row.alt.empty() && row.alt.back() == 'M') row.alt.pop_back();
  airport_ = std::move(row);
  airportDepth_ = element.depth;
}

void CDocumentCensus::OnEnd(std::string_view name, int depth) {
  if (airport_ && depth == airportDepth_ && name == "Airport") {
    result_.airports.push_back(std::move(*airport_));
    airport_.reset();
  }
}

}  // namespace morvane
