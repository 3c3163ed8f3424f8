#include "library/document_census.h"

#include <fmt/format.h>

#include <charconv>
#include <utility>

#include "library/row_spool.h"
#include "pictures/document_reader.h"

namespace morvane {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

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

CDocumentCensus::CDocumentCensus(FileResult& result) : result_(result) {}

void CDocumentCensus::NamePictures(std::string stem) {
  namePictures_ = true;
  stem_ = std::move(stem);
}

void CDocumentCensus::Feed(std::string_view piece) {
  size_t at = 0;
  const size_t size = piece.size();
  // Notes the last two characters of piece[from, to) as the markup's last.
  auto remember = [&](size_t from, size_t to) {
    if (to - from >= 2) {
      beforeLast_ = piece[to - 2];
      last_ = piece[to - 1];
    } else if (to > from) {
      beforeLast_ = last_;
      last_ = piece[to - 1];
    }
  };
  // The character `back` places before piece[g], within the markup that
  // the piece's part from `from` continues.
  auto before = [&](size_t from, size_t g, size_t back) {
    if (g - from >= back) return piece[g - back];
    return back - (g - from) == 1 ? last_ : beforeLast_;
  };
  while (at < size) {
    switch (state_) {
      case State::kText: {
        size_t lt = piece.find('<', at);
        if (lt == std::string_view::npos) return;
        at = lt + 1;
        state_ = State::kOpened;
        last_ = beforeLast_ = 0;
        nameSize_ = 0;
        nameTooLong_ = false;
        nameDone_ = false;
        endTag_ = false;
        ignoredTag_ = false;
        keepMarkup_ = false;
        break;
      }
      case State::kOpened: {
        char c = piece[at++];
        if (c == '?') {
          state_ = State::kInstruction;
        } else if (c == '!') {
          state_ = State::kBang;
        } else if (c == '>') {
          state_ = State::kText;  // "<>": no element
        } else if (c == '/') {
          endTag_ = true;
          last_ = c;
          state_ = State::kEndName;
        } else if (IsBlank(c)) {
          ignoredTag_ = true;  // "< x>": no element
          last_ = c;
          state_ = State::kTagRest;
        } else {
          TakeNameChar(c);
          last_ = c;
          state_ = State::kStartName;
        }
        break;
      }
      case State::kBang: {
        char c = piece[at++];
        state_ = c == '-' ? State::kBangDash : c == '>' ? State::kText : State::kDeclaration;
        break;
      }
      case State::kBangDash: {
        char c = piece[at++];
        state_ = c == '-' ? State::kComment : c == '>' ? State::kText : State::kDeclaration;
        break;
      }
      case State::kDeclaration: {
        size_t gt = piece.find('>', at);
        if (gt == std::string_view::npos) return;
        at = gt + 1;
        state_ = State::kText;
        break;
      }
      case State::kComment:
      case State::kInstruction: {
        // Ends at the first '>' after "--" (a comment) or '?' (an
        // instruction) that belongs to it.
        const bool comment = state_ == State::kComment;
        size_t from = at;
        size_t gt = piece.find('>', at);
        while (gt != std::string_view::npos &&
               !(comment ? before(from, gt, 1) == '-' && before(from, gt, 2) == '-'
                         : before(from, gt, 1) == '?')) {
          gt = piece.find('>', gt + 1);
        }
        if (gt == std::string_view::npos) {
          remember(from, size);
          return;
        }
        at = gt + 1;
        state_ = State::kText;
        break;
      }
      case State::kStartName:
      case State::kEndName: {
        while (at < size) {
          char c = piece[at];
          if (c == '>' || IsBlank(c)) break;
          TakeNameChar(c);
          last_ = c;
          ++at;
        }
        if (at == size) return;
        NameEnded(piece[at] != '>');
        state_ = State::kTagRest;
        break;
      }
      case State::kTagRest: {
        size_t from = at;
        size_t gt = piece.find('>', at);
        size_t to = gt == std::string_view::npos ? size : gt;
        if (keepMarkup_) markup_.append(piece.substr(from, to - from));
        if (gt == std::string_view::npos) {
          remember(from, size);
          return;
        }
        char last = before(from, gt, 1);
        at = gt + 1;
        state_ = State::kText;
        TagEnded(last);
        break;
      }
    }
  }
}

void CDocumentCensus::TakeNameChar(char c) {
  if (nameSize_ < kNameLimit) {
    name_[nameSize_++] = c;
  } else {
    nameTooLong_ = true;
  }
}

void CDocumentCensus::NameEnded(bool atBlank) {
  nameDone_ = atBlank;
  // An airport's start tag is kept whole for its attributes, unless an
  // airport is open already (its attributes are not read).
  if (!endTag_ && !airport_ && !nameTooLong_ && std::string_view(name_, nameSize_) == "Airport") {
    keepMarkup_ = true;
    markup_.assign(name_, nameSize_);
  }
  // So is an airport's DeleteAirport tag, for the kinds it deletes whole.
  if (!endTag_ && airport_ && !nameTooLong_ && open_ == airportDepth_ + 1 &&
      std::string_view(name_, nameSize_) == "DeleteAirport") {
    keepMarkup_ = true;
    markup_.assign(name_, nameSize_);
  }
}

void CDocumentCensus::TagEnded(char last) {
  if (ignoredTag_) return;
  std::string_view name(name_, nameSize_);
  if (nameTooLong_) name = std::string_view();
  if (endTag_) {
    EndTag(name);
    return;
  }
  bool selfClosing = last == '/';
  // A name that runs to the tag's end ends before its '/'.
  if (!nameDone_ && selfClosing && !name.empty()) name.remove_suffix(1);
  if (!keepMarkup_ && !airport_ && name == "Airport") markup_.assign(name_, nameSize_);
  StartTag(name, selfClosing);
  keepMarkup_ = false;
}

void CDocumentCensus::StartTag(std::string_view name, bool selfClosing) {
  const int depth = open_;
  if (!selfClosing) ++open_;
  for (size_t k = 0; k < kCountedElements.size(); ++k) {
    if (name == kCountedElements[k]) ++result_.counts[k];
  }
  if (airport_) {
    if (depth == airportDepth_ + 1 && name == "Runway") ++airport_->runways;
    if (depth == airportDepth_ + 1 && name == "DeleteAirport") {
      ReadDeletion();
      inDeletion_ = !selfClosing;
    }
    if (inDeletion_ && depth == airportDepth_ + 2) {
      if (name == "DeleteRunway") ++airport_->deletedRunways;
      if (name == "DeleteStart") ++airport_->deletedStarts;
      if (name == "DeleteFrequency") ++airport_->deletedFrequencies;
    }
  } else if (name == "Airport") {
    ReadAirport(selfClosing);
    airportDepth_ = depth;
  }
  if (selfClosing) Ended(name, depth);
}

void CDocumentCensus::EndTag(std::string_view name) {
  if (open_ > 0) --open_;
  Ended(name, open_);
}

void CDocumentCensus::Ended(std::string_view name, int depth) {
  if (airport_ && depth == airportDepth_ + 1 && name == "DeleteAirport") inDeletion_ = false;
  if (!airport_ || depth != airportDepth_ || name != "Airport") return;
  inDeletion_ = false;
  // A picture is drawn of every airport among the top-level elements that
  // has an end tag.
  if (namePictures_ && depth == 1 && !airportSelfClosing_) {
    airport_->picture = pictureNames_.Next(stem_, airport_->ident);
  }
  heldBytes_ += HeldBytes(*airport_);
  result_.airports.push_back(std::move(*airport_));
  airport_.reset();
  if (spool_ && heldBytes_ >= CRowSpool::kHeldBytes) {
    spool_->Keep(result_);
    heldBytes_ = 0;
  }
}

void CDocumentCensus::ReadAirport(bool selfClosing) {
  AirportRow row;
  // The document reader reads the tag's attributes as it reads them for
  // the pictures.
  CDocumentReader reader(
      [&row](const XmlElement& element) {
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
      },
      nullptr);
  reader.Feed("<");
  reader.Feed(markup_);
  reader.Feed(">");
  reader.Finish();
  markup_.clear();
  airport_ = std::move(row);
  airportSelfClosing_ = selfClosing;
}

void CDocumentCensus::ReadDeletion() {
  static constexpr std::string_view kKinds[] = {"Approaches",  "ApronLights", "Aprons",
                                                "Frequencies", "Helipads",    "Runways",
                                                "Starts",      "Taxiways"};
  CDocumentReader reader(
      [this](const XmlElement& element) {
        for (std::string_view kind : kKinds) {
          if (AttributeOr(element, "deleteAll" + std::string(kind)) != "TRUE") continue;
          if (!airport_->deletesAll.empty()) airport_->deletesAll += ' ';
          airport_->deletesAll += kind;
        }
      },
      nullptr);
  // A tag without attributes was not kept.
  if (markup_.empty()) markup_ = "DeleteAirport";
  reader.Feed("<");
  reader.Feed(markup_);
  reader.Feed(">");
  reader.Finish();
  markup_.clear();
}

bool CDocumentCensus::Finish() {
  bool complete = state_ == State::kText;
  state_ = State::kText;
  markup_.clear();
  keepMarkup_ = false;
  return complete;
}

}  // namespace morvane
