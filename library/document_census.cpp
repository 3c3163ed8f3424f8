/*
 * Counts elements and collects airport rows while an XML document is fed through in pieces. The
 * reader calls Start and Ended for its elements; Start opens a row in `airport_` and adds to it
 * from the elements below, and Ended moves the finished row into the result. One airport is open
 * at a time, and depths measured from `airportDepth_` tell its own children from deeper elements.
 * NamePictures has to come before the airports it should affect, as a picture's name is given when
 * its airport ends.
 */
#include "library/document_census.h"

#include <fmt/format.h>

#include <charconv>
#include <utility>

#include "library/row_spool.h"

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
  // The blank must leave at least one character for the degrees, so "N 30" is refused.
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
  // Both numbers must use up their whole text, so trailing characters make the position unreadable
  // instead of being dropped.
  if (wholeErr != std::errc() || wholeEnd != wholeText.data() + wholeText.size() ||
      minutesErr != std::errc() || minutesEnd != minutesText.data() + minutesText.size() ||
      minutes < 0) {
    return std::nullopt;
  }
  // "W122 18.5" gives 122 + 18.5 / 60, shown as -122.308333.
  double degrees = static_cast<double>(whole) + minutes / 60.0;
  // A position that rounds to zero is written without a sign.
  std::string shown = fmt::format("{:.6f}", sign * degrees);
  if (shown == "-0.000000") shown = "0.000000";
  return shown;
}

CDocumentCensus::CDocumentCensus(FileResult& result)
    : result_(result),
      reader_([this](const XmlElement& element) { Start(element); },
              [this](std::string_view name, int depth) { Ended(name, depth); }) {
  reader_.ReadAttributesOf(
      [this](std::string_view name, int depth) { return Wanted(name, depth); });
}

void CDocumentCensus::NamePictures(std::string stem) {
  namePictures_ = true;
  stem_ = std::move(stem);
}

void CDocumentCensus::Feed(std::string_view piece) { reader_.Feed(piece); }

bool CDocumentCensus::Finish() { return reader_.Finish(); }

// Has to name every element whose attributes Start goes on to read: the airport that opens a row,
// and a DeleteAirport directly below it.
bool CDocumentCensus::Wanted(std::string_view name, int depth) const {
  // An airport inside an open airport is counted, not read.
  if (!airport_) return name == "Airport";
  return depth == airportDepth_ + 1 && name == "DeleteAirport";
}

void CDocumentCensus::Start(const XmlElement& element) {
  const std::string& name = element.name;
  const int depth = element.depth;
  // These counts take in elements at any depth, also those inside a nested airport.
  for (size_t k = 0; k < kCountedElements.size(); ++k) {
    if (name == kCountedElements[k]) ++result_.counts[k];
  }
  if (airport_) {
    if (depth == airportDepth_ + 1 && name == "Runway") ++airport_->runways;
    if (depth == airportDepth_ + 1 && name == "DeleteAirport") {
      ReadDeletion(element);
      // A self-closing DeleteAirport has no children, so no later element may be counted as its
      // own.
      inDeletion_ = !element.selfClosing;
    }
    // With the airport at depth 1, DeleteAirport is at 2 and the deletions counted here at 3.
    if (inDeletion_ && depth == airportDepth_ + 2) {
      if (name == "DeleteRunway") ++airport_->deletedRunways;
      if (name == "DeleteStart") ++airport_->deletedStarts;
      if (name == "DeleteFrequency") ++airport_->deletedFrequencies;
    }
  } else if (name == "Airport") {
    ReadAirport(element);
    airportDepth_ = depth;
    airportSelfClosing_ = element.selfClosing;
  }
}

void CDocumentCensus::Ended(std::string_view name, int depth) {
  if (airport_ && depth == airportDepth_ + 1 && name == "DeleteAirport") inDeletion_ = false;
  // The depth test lets a nested airport's end pass without closing the outer row.
  if (!airport_ || depth != airportDepth_ || name != "Airport") return;
  inDeletion_ = false;
  // A picture is drawn of every airport among the top-level elements that
  // has an end tag.
  if (namePictures_ && depth == 1 && !airportSelfClosing_) {
    airport_->picture = pictureNames_.Next(stem_, airport_->ident);
  }
  // Measured before the move, which leaves the row's texts in an unspecified state.
  heldBytes_ += HeldBytes(*airport_);
  result_.airports.push_back(std::move(*airport_));
  airport_.reset();
  // With a spool set, rows are handed over once enough bytes have gathered, and the count starts
  // again; without one they all stay in the result.
  if (spool_ && heldBytes_ >= CRowSpool::kHeldBytes) {
    spool_->Keep(result_);
    heldBytes_ = 0;
  }
}

void CDocumentCensus::ReadAirport(const XmlElement& element) {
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
  // "131.5M" becomes "131.5"; a value without the letter is kept as it is.
  if (!row.alt.empty() && row.alt.back() == 'M') row.alt.pop_back();
  airport_ = std::move(row);
}

void CDocumentCensus::ReadDeletion(const XmlElement& element) {
  static constexpr std::string_view kKinds[] = {"Approaches",  "ApronLights", "Aprons",
                                                "Frequencies", "Helipads",    "Runways",
                                                "Starts",      "Taxiways"};
  for (std::string_view kind : kKinds) {
    // The match is exact, so "true" does not count. With deleteAllRunways and deleteAllStarts both
    // "TRUE" the text is "Runways Starts", in the order of the list above and not of the
    // attributes.
    if (AttributeOr(element, "deleteAll" + std::string(kind)) != "TRUE") continue;
    if (!airport_->deletesAll.empty()) airport_->deletesAll += ' ';
    airport_->deletesAll += kind;
  }
}

}  // namespace morvane
