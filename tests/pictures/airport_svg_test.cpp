// Pictures of airports: one shape per element of the document, drawn where
// the local projection puts it, texts escaped, damaged values left out and
// counted, and the file names of the pictures.
#include "pictures/airport_svg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "kit/run_kit.h"
#include "kit/runway_kit.h"
#include "kit/sample.h"
#include "kit/taxiway_kit.h"
#include "pictures/airport_drawing.h"
#include "pictures/airport_pictures.h"
#include "pictures/picture_kit.h"

namespace morvane {
namespace {

using picture_test::Elements;
using picture_test::FileOf;
using picture_test::NumberAttribute;
using picture_test::OfClass;
using picture_test::PicturesOf;
using picture_test::PolygonPoints;
using picture_test::RawLatAt;
using picture_test::RawLonAt;
using picture_test::TestAirport;

// Adds the comparison's result, 0 or 1, for each element. The name must match exactly, so "Runway"
// does not count elements whose names merely begin with it.
size_t Count(const std::vector<XmlElement>& elements, const std::string& name) {
  size_t n = 0;
  for (const XmlElement& e : elements) n += e.name == name;
  return n;
}

struct Drawn {
  kit::KitRun run;
  std::vector<AirportPicture> pictures;
};

Drawn Draw(const std::vector<kit::AirportSpec>& airports,
           const std::vector<std::string>& names = {}) {
  Drawn d;
  d.run = kit::Decompile(FileOf(airports, names));
  d.pictures = PicturesOf(d.run.document);
  return d;
}

TEST(AirportSvg, IsWellFormedWithOneShapeOfItsClassPerElement) {
  // The airport's name holds an ampersand, both angle brackets and quotes, which would break the
  // picture's XML or change its text if they were copied unescaped.
  Drawn d = Draw({TestAirport()}, {"Picture & <Field> \"1\""});
  ASSERT_EQ(d.pictures.size(), 1u);
  const AirportPicture& p = d.pictures[0];
  EXPECT_EQ(p.fileName, "kit_KPIC.svg");
  EXPECT_EQ(p.ident, "KPIC");
  EXPECT_EQ(kit::XmlProblem(p.svg), "");

  std::vector<XmlElement> document = Elements(d.run.document);
  std::vector<XmlElement> svg = Elements(p.svg);
  struct Case {
    const char* element;
    const char* cls;
    // Checked against the document as well as the picture. If the test airport changes, the
    // document's check fails too, which tells a stale table from a drawing that lost a shape.
    size_t count;  // in the test airport
  };
  const Case cases[] = {
      {"Runway", "runway", 2},          {"TaxiwayPath", "taxiway-path", 10},
      {"TaxiwayParking", "parking", 4}, {"Apron", "apron", 1},
      {"Helipad", "helipad", 1},        {"Start", "start", 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Count(document, c.element), c.count) << c.element;
    EXPECT_EQ(OfClass(svg, c.cls).size(), c.count) << c.cls;
  }
  // Nothing was left out, so there is no comment counting it.
  EXPECT_EQ(p.svg.find("<!--"), std::string::npos);

  ASSERT_FALSE(svg.empty());
  const XmlElement& root = svg[0];
  EXPECT_EQ(root.name, "svg");
  // As precise as the document's text (a hundred-thousandth of a minute).
  EXPECT_NEAR(NumberAttribute(root, "data-origin-lat"), 47.5, 1e-6);
  // A hundred-thousandth of a minute is about 1.7e-7 of a degree, so the tolerance of 1e-6 leaves
  // room for the text's rounding but not for a wrong digit in it.
  EXPECT_NEAR(NumberAttribute(root, "data-origin-lon"), -122.25, 1e-6);
  // One unit of the drawing is one metre. The tests below rely on this when they read coordinates,
  // radii and stroke widths as metres.
  EXPECT_EQ(NumberAttribute(root, "data-metres-per-unit"), 1.0);

  // The name is escaped as the document escapes it, in the title element
  // and in the visible title.
  const std::string title = "KPIC  Picture &amp; &lt;Field&gt; &quot;1&quot;";
  EXPECT_NE(p.svg.find("<title>" + title + "</title>"), std::string::npos);
  EXPECT_NE(p.svg.find(">" + title + "</text>"), std::string::npos);
  // Both ends of both runways are labelled.
  for (const char* label : {">9L</text>", ">27R</text>", ">3</text>", ">21</text>"}) {
    // The bracket before the label and the end tag after it make the match cover the whole text,
    // so "3" is not found inside a longer label that ends in 3.
    EXPECT_NE(p.svg.find(label), std::string::npos) << label;
  }
  for (const char* label : {">GATE_A 1</text>", ">GATE_A 4</text>", ">H</text>"}) {
    EXPECT_NE(p.svg.find(label), std::string::npos) << label;
  }
}

// The texts of the elements of a class, in document order.
std::vector<std::string> TextsOf(const std::string& svg, const std::string& cls) {
  std::vector<std::string> texts;
  // The closing quote is part of the search, so "parking" does not also match "parking-name". The
  // class must be the element's sole one, written with double quotes.
  const std::string start = "class=\"" + cls + "\"";
  for (size_t at = svg.find(start); at != std::string::npos; at = svg.find(start, at + 1)) {
    // The first bracket after the class ends the start tag, and the next text end tag ends the
    // content. This holds for classes set on text elements without children; on another kind of
    // shape the search would run on into a later label. The content comes back as it stands in the
    // picture, with its escapes.
    size_t open = svg.find('>', at), close = svg.find("</text>", at);
    if (open != std::string::npos && close != std::string::npos && open < close) {
      texts.push_back(svg.substr(open + 1, close - open - 1));
    }
  }
  return texts;
}

// Compares whole texts, so "A" is not found in "GATE_A 1".
bool Holds(const std::vector<std::string>& texts, const std::string& text) {
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

TEST(AirportSvg, ReadsLikeAChart) {
  kit::AirportSpec airport = TestAirport();
  // The altitude is stored in millimetres: 132000 is 132 m, and 132 / 0.3048 gives the 433 ft
  // expected in the facts line.
  airport.altitudeMm = 132000;
  // The stored variation has the opposite sign of the one shown: -16 is drawn as +16 degrees and
  // written as 16.00 E.
  airport.magvar = -16.0f;
  Drawn d = Draw({airport}, {"Picture Field"});
  ASSERT_EQ(d.pictures.size(), 1u);
  const std::string& svg = d.pictures[0].svg;
  std::vector<XmlElement> elements = Elements(svg);
  for (const char* cls :
       {"legend", "north-arrow", "scale-bar", "frame", "true-north", "magnetic-north", "ticks"}) {
    EXPECT_EQ(OfClass(elements, cls).size(), 1u) << cls;
  }
  // Scales to its container, in its own proportions.
  ASSERT_FALSE(elements.empty());
  EXPECT_EQ(*elements[0].Find("width"), "100%");
  // A fixed height beside the width of 100% would break the proportions when the container's width
  // changes, so the attribute must be absent, not just empty.
  EXPECT_EQ(elements[0].Find("height"), nullptr);
  // East variation turns magnetic north clockwise.
  EXPECT_EQ(NumberAttribute(OfClass(elements, "magnetic-north")[0], "data-degrees"), 16.0);

  std::vector<std::string> designators = TextsOf(svg, "runway-designator");
  for (const char* label : {"9L", "27R", "3", "21"}) {
    EXPECT_TRUE(Holds(designators, label)) << label;
  }
  // Length and width in metres and feet.
  std::vector<std::string> sizes = TextsOf(svg, "runway-dimensions");
  // The feet are rounded to whole numbers: 2000 / 0.3048 = 6561.7 gives 6562, and 45 / 0.3048 =
  // 147.6 gives 148. Likewise 1600 m gives 5249 and 30 m gives 98.
  EXPECT_TRUE(Holds(sizes, "2000 x 45 m (6562 x 148 ft)")) << ::testing::PrintToString(sizes);
  EXPECT_TRUE(Holds(sizes, "1600 x 30 m (5249 x 98 ft)")) << ::testing::PrintToString(sizes);
  // Taxiways by the name their paths' index gives them: A for the ring
  // and B for the path to the runway; no name for the runway path.
  std::vector<std::string> taxiways = TextsOf(svg, "taxiway-name");
  EXPECT_TRUE(Holds(taxiways, "A")) << ::testing::PrintToString(taxiways);
  EXPECT_TRUE(Holds(taxiways, "B")) << ::testing::PrintToString(taxiways);
  // The two checks above would still pass if a stray label were drawn; this loop is what proves
  // that the runway path and the parking paths add no other name.
  for (const std::string& t : taxiways) EXPECT_TRUE(t == "A" || t == "B") << t;
  // Without this check the loop below would pass on a picture that has no parking names at all.
  EXPECT_FALSE(TextsOf(svg, "parking-name").empty());
  for (const std::string& t : TextsOf(svg, "parking-name")) {
    // A search backwards from position 0 can match just at the start, so this asks whether the
    // text begins with "GATE_A ".
    EXPECT_TRUE(t.rfind("GATE_A ", 0) == 0) << t;
  }
  std::vector<std::string> facts = TextsOf(svg, "facts");
  ASSERT_EQ(facts.size(), 1u);
  // The literal is split after each degree sign that a digit follows: a hex escape takes in as
  // many hex digits as it finds, so "\xB0" joined to "30" would be read as one longer, invalid
  // escape. The position is that of the origin, 47.5 and -122.25, in degrees and minutes.
  EXPECT_EQ(facts[0],
            "Elevation 132 m (433 ft)   Magnetic variation 16.00\xC2\xB0 E   "
            "47\xC2\xB0"
            "30.00'N 122\xC2\xB0"
            "15.00'W");
  // The legend names every kind of shape.
  for (const char* name :
       {">Runway<", ">Runway path<", ">Taxiway<", ">Parking path<", ">Parking or gate<", ">Apron<",
        ">Helipad<", ">Start<", ">Reference point<"}) {
    // The brackets on both sides make each name match a complete text, so "Runway" is not
    // satisfied by "Runway path".
    EXPECT_NE(svg.find(name), std::string::npos) << name;
  }
}

TEST(AirportSvg, RunwayCornersLieWhereLengthWidthAndHeadingPutThem) {
  Drawn d = Draw({TestAirport()});
  ASSERT_EQ(d.pictures.size(), 1u);
  std::vector<XmlElement> runways = OfClass(Elements(d.pictures[0].svg), "runway");
  ASSERT_EQ(runways.size(), 2u);
  // Runway 9L: 2000 m by 45 m on heading 90 through the reference point;
  // the primary end lies west. Runway 3: 1600 m by 30 m on heading 30,
  // centred 100 m east and 300 m north: along the heading (0.5, -0.8660)
  // and to its right (0.8660, 0.5) in x east, y south, so its primary end
  // is at (100 - 400, -300 + 692.82) and its other end at (500, -992.82),
  // each corner 15 m to either side.
  const std::vector<std::pair<double, double>> expected[2] = {
      {{-1000.0, -22.5}, {-1000.0, 22.5}, {1000.0, 22.5}, {1000.0, -22.5}},
      {{-312.99, 385.32}, {-287.01, 400.32}, {512.99, -985.32}, {487.01, -1000.32}},
  };
  // Corners are compared by index, so their order counts: primary end left, primary end right, far
  // end right, far end left, as seen along the heading. For runway 3 the primary end is (-300,
  // 392.82) and 15 m to the right is (12.99, 7.5), which gives (-312.99, 385.32) and (-287.01,
  // 400.32).
  for (size_t r = 0; r < 2; ++r) {
    std::vector<std::pair<double, double>> corners = PolygonPoints(runways[r]);
    ASSERT_EQ(corners.size(), 4u) << r;
    for (size_t k = 0; k < 4; ++k) {
      // Half a metre absorbs the rounding of positions on their way through the file and the
      // document's text, where the last digit of a latitude is about 2 cm.
      EXPECT_NEAR(corners[k].first, expected[r][k].first, 0.5) << r << " corner " << k;
      EXPECT_NEAR(corners[k].second, expected[r][k].second, 0.5) << r << " corner " << k;
    }
  }
  // The view box holds every corner.
  std::vector<XmlElement> svg = Elements(d.pictures[0].svg);
  const std::string* viewBox = svg[0].Find("viewBox");
  ASSERT_NE(viewBox, nullptr);
  double x, y, w, h;
  // The view box is left edge, top edge, width and height. A result below 4 would leave some of
  // them unset, so the test stops here.
  ASSERT_EQ(std::sscanf(viewBox->c_str(), "%lf %lf %lf %lf", &x, &y, &w, &h), 4);
  for (const auto& corners : expected) {
    for (auto [cx, cy] : corners) {
      // The comparisons are strict: a corner lying exactly on the edge of the view fails, so there
      // must be some margin around the runways.
      EXPECT_TRUE(cx > x && cx < x + w && cy > y && cy < y + h) << cx << "," << cy;
    }
  }
}

TEST(AirportSvg, PathsRunBetweenTheirPointsAndParkingPathsEndAtTheSpot) {
  Drawn d = Draw({TestAirport()});
  ASSERT_EQ(d.pictures.size(), 1u);
  std::vector<XmlElement> paths = OfClass(Elements(d.pictures[0].svg), "taxiway-path");
  ASSERT_EQ(paths.size(), 10u);
  // Paths are drawn in the document's order (as in TestAirport).
  struct Case {
    // Index into the paths in drawing order, not an index the document gives. Adding a path to the
    // test airport before one of these shifts the rows that follow it.
    size_t path;
    const char* type;
    double x1, y1, x2, y2, width;
  };
  // Coordinates are metres from the reference point with x east and y south, so a y of 300 lies
  // south of it. Rows 6, 7 and 9 end at parking spots, the others at taxiway points.
  const Case cases[] = {
      {0, "TAXI", -100, 300, 100, 300, 20},    {2, "TAXI", 100, 500, -100, 500, 20},
      {4, "TAXI", -100, 300, -100, 0, 20},     {5, "RUNWAY", -100, 0, 100, 0, 45},
      {6, "PARKING", -100, 300, 0, 350, 10},   {7, "PARKING", 100, 300, 50, 400, 10},
      {9, "PARKING", -100, 500, -50, 400, 10},
  };
  for (const Case& c : cases) {
    const XmlElement& e = paths[c.path];
    // Stops the test before the next line reads through a null pointer.
    ASSERT_NE(e.Find("data-type"), nullptr);
    EXPECT_EQ(*e.Find("data-type"), c.type) << c.path;
    EXPECT_NEAR(NumberAttribute(e, "x1"), c.x1, 0.5) << c.path;
    EXPECT_NEAR(NumberAttribute(e, "y1"), c.y1, 0.5) << c.path;
    EXPECT_NEAR(NumberAttribute(e, "x2"), c.x2, 0.5) << c.path;
    EXPECT_NEAR(NumberAttribute(e, "y2"), c.y2, 0.5) << c.path;
    // The stroke width is the path's width in metres and never passes through latitude and
    // longitude, hence the much tighter tolerance than for the ends.
    EXPECT_NEAR(NumberAttribute(e, "stroke-width"), c.width, 1e-9) << c.path;
  }
  // Runway paths and taxiway paths differ in colour.
  EXPECT_NE(*paths[5].Find("stroke"), *paths[0].Find("stroke"));
  // Path 4 leads to the runway but has type TAXI, so the colour must follow the type and not where
  // the path ends.
  EXPECT_EQ(*paths[4].Find("stroke"), *paths[0].Find("stroke"));

  std::vector<XmlElement> spots = OfClass(Elements(d.pictures[0].svg), "parking");
  ASSERT_EQ(spots.size(), 4u);
  // The second spot's centre is the point where path 7 ends in the table above, (50, 400), so the
  // path and its spot meet.
  EXPECT_NEAR(NumberAttribute(spots[1], "cx"), 50, 0.5);
  EXPECT_NEAR(NumberAttribute(spots[1], "cy"), 400, 0.5);
  EXPECT_NEAR(NumberAttribute(spots[1], "r"), 15, 1e-9);
  std::vector<XmlElement> aprons = OfClass(Elements(d.pictures[0].svg), "apron");
  ASSERT_EQ(aprons.size(), 1u);
  std::vector<std::pair<double, double>> outline = PolygonPoints(aprons[0]);
  ASSERT_EQ(outline.size(), 4u);
  // The third corner is enough to show that the outline keeps the order of its points and takes x
  // from longitude and y from latitude.
  EXPECT_NEAR(outline[2].first, 150, 0.5);
  EXPECT_NEAR(outline[2].second, 550, 0.5);
}

TEST(AirportSvg, LeavesOutWhatIsNotFiniteOrTooLargeAndCountsIt) {
  // Both kinds of non-finite value are used below, since a plain range check can treat them
  // differently: each comparison with NaN is false, while infinity compares as a very large
  // number.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  kit::AirportSpec airport;
  airport.ident = "KBAD";
  airport.rawLat = kit::RawLat(picture_test::kOriginLat);
  airport.rawLon = kit::RawLon(picture_test::kOriginLon);
  // Builds runways that differ in length and width alone, all centred on the reference point, so
  // that a runway left out is left out for its size and not its place.
  auto runway = [](float length, float width) {
    kit::RunwaySpec r;
    r.rawLat = RawLatAt(0);
    r.rawLon = RawLonAt(0);
    r.length = length;
    r.width = width;
    r.heading = 90.0f;
    return kit::RunwayRecord(r);
  };
  // Good and damaged parts are mixed: one runway, one parking spot and the path between points 0
  // and 1 are sound and must survive next to the rest. The list of points has three entries, so
  // index 7 in the last path names none of them.
  airport.subrecords.Append(runway(1000.0f, 30.0f))
      .Append(runway(30000.0f, 30.0f))  // longer than 20 km
      .Append(runway(1000.0f, nan))
      .Append(kit::StartRecord(9, 0x11, RawLatAt(0), RawLonAt(0), 0, nan))
      .Append(kit::HelipadRecord(0, 1, RawLatAt(60000), RawLonAt(0), 0, 20.0f, 20.0f, 0.0f))
      .Append(kit::TaxiwayList(0x1A, 3,
                               kit::Blob()
                                   .Append(kit::TaxiwayPoint(1, 0, RawLatAt(0), RawLonAt(0)))
                                   .Append(kit::TaxiwayPoint(1, 0, RawLatAt(0), RawLonAt(300)))
                                   .Append(kit::TaxiwayPoint(1, 0, RawLatAt(0), RawLonAt(51000)))))
      .Append(kit::TaxiwayList(
          0x1B, 2,
          kit::Blob()
              .Append(kit::TaxiwayParking(1, inf, 0.0f, RawLatAt(100), RawLonAt(0)))
              .Append(kit::TaxiwayParking(1, 10.0f, 0.0f, RawLatAt(100), RawLonAt(50)))))
      .Append(kit::TaxiwayPaths({{0, 1, 1, 0, 0, 4, 20.0f, 0},
                                 {1, 2, 1, 0, 0, 4, 20.0f, 0},    // to the far point
                                 {0, 7, 1, 0, 0, 4, 20.0f, 0}}))  // to no point
      .Append(kit::ApronOutline({{RawLatAt(0), RawLonAt(0)},
                                 {RawLatAt(0), RawLonAt(100)},
                                 {RawLatAt(-70000), RawLonAt(0)}}))
      .Append(kit::Apron(4, 0x03));
  Drawn d = Draw({airport});
  ASSERT_EQ(d.pictures.size(), 1u);
  const std::string& svg = d.pictures[0].svg;
  EXPECT_EQ(kit::XmlProblem(svg), "");
  // The counts follow from the records above. Runways: one too long, one with a NaN width. One
  // start has a NaN, one helipad lies 60 km off, one taxiway point 51 km off, and one parking spot
  // has an infinite radius. Two paths go because one end is the dropped point or no point, and the
  // apron goes because a single corner is 70 km away. The text is matched to its end, so a further
  // kind in the list would fail, as would a wrong plural.
  EXPECT_NE(svg.find("<!-- Left out of the drawing, for values that are not finite or out of "
                     "range: 2 runways, 1 start, 1 helipad, 1 taxiway point, 1 parking spot, "
                     "2 taxiway paths, 1 apron -->"),
            std::string::npos)
      << svg;
  // What was counted must really be missing from the shapes, and the sound parts must still be
  // there: each kind is checked from both sides.
  std::vector<XmlElement> elements = Elements(svg);
  EXPECT_EQ(OfClass(elements, "runway").size(), 1u);
  EXPECT_EQ(OfClass(elements, "start").size(), 0u);
  EXPECT_EQ(OfClass(elements, "helipad").size(), 0u);
  EXPECT_EQ(OfClass(elements, "parking").size(), 1u);
  EXPECT_EQ(OfClass(elements, "taxiway-path").size(), 1u);
  EXPECT_EQ(OfClass(elements, "apron").size(), 0u);
  // What is left fits: the picture is about the 1000 m runway, not 50 km.
  double x, y, w, h;
  ASSERT_EQ(std::sscanf(elements[0].Find("viewBox")->c_str(), "%lf %lf %lf %lf", &x, &y, &w, &h),
            4);
  // The remaining path and spot lie within the 1000 m runway's extent, so 1500 leaves 500 m for
  // margins, legend and title. A dropped point that still widened the view would exceed it by far.
  EXPECT_LT(w, 1500.0);
  EXPECT_LT(h, 1500.0);
}

// Each drawn size has the range a real airport's part has; a value outside
// it is damaged, and leaves out its part rather than the picture's scale.
TEST(AirportSvg, SizesOutsideTheirRangeAreLeftOutAndCounted) {
  struct Case {
    const char* what;
    float runwayLength, runwayWidth, radius, pathWidth;
    // Holds the counted part as the picture words it, in the singular, since each row damages one
    // value at most.
    const char* comment;  // empty: everything drawn
  };
  // The first row is the control: the others change one number of it, so what is left out can be
  // put down to that number.
  const Case cases[] = {
      {"plausible", 1000.0f, 30.0f, 15.0f, 20.0f, ""},
      {"parking radius of 16 km", 1000.0f, 30.0f, 16307.2f, 20.0f, "1 parking spot"},
      {"parking radius of 0.1 m", 1000.0f, 30.0f, 0.1f, 20.0f, "1 parking spot"},
      {"runway 2 km wide", 1000.0f, 2000.0f, 15.0f, 20.0f, "1 runway"},
      {"runway 5 m long", 5.0f, 30.0f, 15.0f, 20.0f, "1 runway"},
      {"taxiway 9 km wide", 1000.0f, 30.0f, 15.0f, 9000.0f, "1 taxiway path"},
  };
  for (const Case& c : cases) {
    kit::AirportSpec airport;
    airport.ident = "KBAD";
    kit::RunwaySpec r;
    r.rawLat = RawLatAt(0);
    r.rawLon = RawLonAt(0);
    r.length = c.runwayLength;
    r.width = c.runwayWidth;
    r.heading = 90.0f;
    // The airport has one runway, two taxiway points, one parking spot and one path, so a row's
    // damaged value can remove just one part. The points stay sound even when the path's width is
    // not.
    airport.subrecords.Append(kit::RunwayRecord(r))
        .Append(
            kit::TaxiwayList(0x1A, 2,
                             kit::Blob()
                                 .Append(kit::TaxiwayPoint(1, 0, RawLatAt(100), RawLonAt(0)))
                                 .Append(kit::TaxiwayPoint(1, 0, RawLatAt(100), RawLonAt(300)))))
        .Append(kit::TaxiwayList(
            0x1B, 1,
            kit::Blob().Append(kit::TaxiwayParking(12 | 8u << 8 | 1u << 12, c.radius, 0.0f,
                                                   RawLatAt(200), RawLonAt(0)))))
        .Append(kit::TaxiwayPaths({{0, 1, 1, 0, 0, 4, c.pathWidth, 0}}));
    Drawn d = Draw({airport});
    ASSERT_EQ(d.pictures.size(), 1u) << c.what;
    const std::string& svg = d.pictures[0].svg;
    if (*c.comment == '\0') {
      EXPECT_EQ(svg.find("<!--"), std::string::npos) << c.what;
    } else {
      // The text searched for runs from the colon to the end of the picture's comment, so the
      // named part must be the sole one counted. A damaged radius must not take the path with it,
      // for example.
      EXPECT_NE(svg.find(std::string("out of range: ") + c.comment + " -->"), std::string::npos)
          << c.what << "\n"
          << svg;
    }
    // Text sizes follow the view, never the damaged value.
    for (const XmlElement& e : Elements(svg)) {
      // Shapes without text carry no font size, and reading the number of an absent attribute
      // would be meaningless.
      if (e.Find("font-size")) {
        EXPECT_LT(NumberAttribute(e, "font-size"), 100.0) << c.what;
      }
    }
  }
}

TEST(AirportSvg, AnAirportWithNothingToDrawStillGetsAPicture) {
  kit::AirportSpec airport;
  // With no subrecords there is no shape to take the view's size from, yet the scale bar and the
  // reference point must still be drawn. Nothing was damaged either, so no count of parts left out
  // may appear.
  airport.ident = "KNIL";
  Drawn d = Draw({airport});
  ASSERT_EQ(d.pictures.size(), 1u);
  EXPECT_EQ(kit::XmlProblem(d.pictures[0].svg), "");
  EXPECT_EQ(d.pictures[0].svg.find("<!--"), std::string::npos);
  EXPECT_NE(d.pictures[0].svg.find("class=\"scale-bar\""), std::string::npos);
  EXPECT_NE(d.pictures[0].svg.find("class=\"reference-point\""), std::string::npos);
  // Comparing with a list of one text checks both the wording and that the notice appears once.
  EXPECT_EQ(TextsOf(d.pictures[0].svg, "nothing-drawn"),
            std::vector<std::string>{"Nothing of this airport can be drawn"});
}

TEST(AirportSvg, ReadsTheDocumentsTextFormsBack) {
  struct Case {
    const char* text;
    // An empty optional means that the parser must refuse the text, not that the value goes
    // unchecked.
    std::optional<double> lat, lon, length;
  };
  // Each text goes to all three parsers, so a latitude must also be refused as a longitude and as
  // a length. Degrees and minutes add up as 47 + 30 / 60 = 47.5, and S and W make the result
  // negative. Minutes of 60 are accepted and carry over, giving 48. A length ending in F is in
  // feet (1000 x 0.3048 = 304.8), in N in nautical miles (2 x 1852 = 3704), and in M or without a
  // unit in metres.
  const Case cases[] = {
      {"N47 30.00000", 47.5, std::nullopt, std::nullopt},
      {"S45 0.00000", -45.0, std::nullopt, std::nullopt},
      {"N47 60.00000", 48.0, std::nullopt, std::nullopt},
      {"E007 15.00000", std::nullopt, 7.25, std::nullopt},
      {"W122 15.00000", std::nullopt, -122.25, std::nullopt},
      {"1000.00M", std::nullopt, std::nullopt, 1000.0},
      {"1000.0F", std::nullopt, std::nullopt, 304.8},
      {"2.00N", std::nullopt, std::nullopt, 3704.0},
      {"12.5", std::nullopt, std::nullopt, 12.5},
      {"N47", std::nullopt, std::nullopt, std::nullopt},
      {"X47 30.0", std::nullopt, std::nullopt, std::nullopt},
      {"N-1 30.0", std::nullopt, std::nullopt, std::nullopt},
      {"12.5Q", std::nullopt, std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    std::optional<double> lat = ParseLatitude(c.text), lon = ParseLongitude(c.text);
    std::optional<double> length = ParseLength(c.text);
    EXPECT_EQ(lat.has_value(), c.lat.has_value()) << c.text;
    EXPECT_EQ(lon.has_value(), c.lon.has_value()) << c.text;
    EXPECT_EQ(length.has_value(), c.length.has_value()) << c.text;
    // The checks above have already reported a value that is missing or unexpected; this guard
    // just keeps the comparison from reading an empty optional.
    if (lat && c.lat) {
      EXPECT_NEAR(*lat, *c.lat, 1e-12) << c.text;
    }
    if (lon && c.lon) {
      EXPECT_NEAR(*lon, *c.lon, 1e-12) << c.text;
    }
    if (length && c.length) {
      EXPECT_NEAR(*length, *c.length, 1e-3) << c.text;
    }
  }
  // What the document writes for stored values that are not numbers.
  for (const char* text : {"nanM", "-nanM", "infM", "-inf"}) {
    std::optional<double> v = ParseLength(text);
    // These texts must parse to a value that is not finite, unlike "12.5Q" above, which gives no
    // value. Callers can thus tell a damaged number from a text that is no length, and have to
    // test for finiteness themselves.
    ASSERT_TRUE(v.has_value()) << text;
    EXPECT_FALSE(std::isfinite(*v)) << text;
  }
}

TEST(AirportPictures, NamesEachPictureAfterTheDocumentAndTheAirport) {
  // One object serves all the rows, since it remembers the names it has given out. The order of
  // the rows is therefore part of the test.
  CPictureNames names;
  struct Case {
    const char* ident;
    const char* name;
  };
  // A repeated identifier gets _2, _3 and so on. The identifier "KPIC_2" finds its plain name
  // already given to the second KPIC and becomes KPIC_2_2, while KPIC later goes on with _4.
  // Characters unfit for a file name turn into underscores one by one, so "../x" gives three and
  // cannot lead out of the folder, and an empty identifier becomes "airport".
  const Case cases[] = {
      {"KPIC", "out/ap_KPIC.svg"},       {"KPIC", "out/ap_KPIC_2.svg"},
      {"KPIC", "out/ap_KPIC_3.svg"},     {"KPIC_2", "out/ap_KPIC_2_2.svg"},
      {"A B", "out/ap_A_B.svg"},         {"", "out/ap_airport.svg"},
      {"../x", "out/ap____x.svg"},       {"KPIC", "out/ap_KPIC_4.svg"},
      {"KPIC_2", "out/ap_KPIC_2_3.svg"},
  };
  for (const Case& c : cases) EXPECT_EQ(names.Next("out/ap", c.ident), c.name);

  // Two airports of one file that share an identifier.
  kit::AirportSpec first = TestAirport(), second = TestAirport();
  Drawn d = Draw({first, second}, {"One", "Two"});
  ASSERT_EQ(d.pictures.size(), 2u);
  EXPECT_EQ(d.pictures[0].fileName, "kit_KPIC.svg");
  EXPECT_EQ(d.pictures[1].fileName, "kit_KPIC_2.svg");
  // The number is added to the file name alone; the second picture still carries its own airport's
  // name.
  EXPECT_EQ(d.pictures[1].name, "Two");
}

TEST(AirportPictures, FollowsTheSampleInSmallPieces) {
  kit::KitRun run = kit::Decompile(kit::BuildSample());
  std::vector<AirportPicture> whole = PicturesOf(run.document);
  std::vector<AirportPicture> pieces;
  // The callback gets each picture by reference and stores a copy, so the pieces can be compared
  // after the follower has finished.
  CAirportPictures follower("kit", [&](const AirportPicture& p) { pieces.push_back(p); });
  std::string_view doc = run.document;
  // Five bytes are fewer than most tags and even than the six of an escaped quote, so names,
  // values and escapes are cut at many places and the follower has to carry its state from one
  // call to the next. The last piece may be shorter, as substr stops at the end.
  for (size_t at = 0; at < doc.size(); at += 5) follower.Feed(doc.substr(at, 5));
  EXPECT_TRUE(follower.Finish());
  // The sizes are asserted before the loop, which indexes both lists up to 2.
  ASSERT_EQ(whole.size(), 2u);
  ASSERT_EQ(pieces.size(), 2u);
  for (size_t k = 0; k < 2; ++k) {
    // The pictures must be the same byte for byte, so how the document is cut into pieces may not
    // show in them.
    EXPECT_EQ(pieces[k].svg, whole[k].svg);
    EXPECT_EQ(kit::XmlProblem(whole[k].svg), "");
  }
  EXPECT_EQ(whole[0].fileName, "kit_KMVN.svg");
  EXPECT_EQ(whole[1].fileName, "kit_KMV2.svg");
}

}  // namespace
}  // namespace morvane
