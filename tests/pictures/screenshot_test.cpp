// The pictures as a browser shows them: headless Chromium takes a
// screenshot of an airport's SVG and of the library page, and the runway
// pixels must lie where the local projection puts the runways. Skipped
// where Chromium is not installed.
// Chromium runs on the machine that builds: no part of the Windows build.
#ifndef _WIN32
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "kit/run_kit.h"
#include "kit/sample.h"
#include "kit/taxiway_kit.h"
#include "pictures/airport_pictures.h"
#include "pictures/library_page.h"
#include "pictures/picture_kit.h"

namespace morvane {
namespace {

using picture_test::Elements;
using picture_test::FileOf;
using picture_test::NumberAttribute;
using picture_test::PicturesOf;
using picture_test::TestAirport;

std::string FindChromium() {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    std::string candidate = dir + "/chromium";
    if (!dir.empty() && access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

struct Image {
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> rgb;  // three bytes a pixel, row by row

  std::array<int, 3> At(double x, double y) const {
    uint32_t px = static_cast<uint32_t>(std::clamp(std::floor(x), 0.0, width - 1.0));
    uint32_t py = static_cast<uint32_t>(std::clamp(std::floor(y), 0.0, height - 1.0));
    const uint8_t* p = &rgb[(static_cast<size_t>(py) * width + px) * 3];
    return {p[0], p[1], p[2]};
  }
};

uint32_t Be32(const std::string& s, size_t at) {
  return static_cast<uint32_t>(static_cast<uint8_t>(s[at])) << 24 |
         static_cast<uint32_t>(static_cast<uint8_t>(s[at + 1])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(s[at + 2])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(s[at + 3]));
}

// A PNG of 8-bit RGB or RGBA pixels, not interlaced: what the screenshots
// are. Empty (width 0) for anything else.
Image DecodePng(const std::string& png) {
  Image image;
  if (png.size() < 8 || png.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return image;
  std::string compressed;
  uint32_t width = 0, height = 0, channels = 0;
  for (size_t at = 8; at + 12 <= png.size();) {
    uint32_t length = Be32(png, at);
    std::string type = png.substr(at + 4, 4);
    if (at + 12 + length > png.size()) return image;
    if (type == "IHDR") {
      width = Be32(png, at + 8);
      height = Be32(png, at + 12);
      uint8_t depth = static_cast<uint8_t>(png[at + 16]);
      uint8_t colour = static_cast<uint8_t>(png[at + 17]);
      uint8_t interlace = static_cast<uint8_t>(png[at + 20]);
      if (depth != 8 || (colour != 2 && colour != 6) || interlace != 0) return image;
      channels = colour == 2 ? 3 : 4;
    } else if (type == "IDAT") {
      compressed += png.substr(at + 8, length);
    }
    at += 12 + length;
  }
  if (channels == 0 || width == 0 || height == 0 || width > 10000 || height > 10000) return image;
  const size_t stride = static_cast<size_t>(width) * channels;
  std::vector<uint8_t> raw((stride + 1) * height);
  uLongf rawSize = raw.size();
  if (uncompress(raw.data(), &rawSize, reinterpret_cast<const Bytef*>(compressed.data()),
                 compressed.size()) != Z_OK ||
      rawSize != raw.size()) {
    return image;
  }
  std::vector<uint8_t> prev(stride, 0), line(stride);
  image.rgb.reserve(static_cast<size_t>(width) * height * 3);
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t* row = &raw[y * (stride + 1)];
    uint8_t filter = row[0];
    for (size_t x = 0; x < stride; ++x) {
      int a = x >= channels ? line[x - channels] : 0;
      int b = prev[x];
      int c = x >= channels ? prev[x - channels] : 0;
      int predicted = 0;
      switch (filter) {
        case 1:
          predicted = a;
          break;
        case 2:
          predicted = b;
          break;
        case 3:
          predicted = (a + b) / 2;
          break;
        case 4: {
          int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
          predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
          break;
        }
        default:
          break;
      }
      line[x] = static_cast<uint8_t>(row[1 + x] + predicted);
    }
    for (uint32_t x = 0; x < width; ++x) {
      for (uint32_t k = 0; k < 3; ++k) image.rgb.push_back(line[x * channels + k]);
    }
    prev = line;
  }
  image.width = width;
  image.height = height;
  return image;
}

// Runs headless Chromium in a fresh profile under `dir` with `args` (the
// window, what it makes and the page); its messages go to chromium.log.
// With `dom`, the page's document after its scripts goes to that file.
bool RunChromium(const std::string& chromium, const std::string& dir, const std::string& args,
                 const std::string& dom = {}) {
  const std::string profile = dir + "/profile";
  std::filesystem::remove_all(profile);
  std::filesystem::create_directories(profile);
  std::string command = fmt::format(
      "timeout 120 '{}' --headless --disable-gpu --disable-quic --no-first-run"
      " --disable-background-networking --disable-component-update --disable-sync",
      chromium);
  // Its sandbox refuses to start for the root user.
  if (geteuid() == 0) command += " --no-sandbox";
  command += fmt::format(" '--user-data-dir={}' {}", profile, args);
  command += dom.empty() ? fmt::format(" >'{}/chromium.log' 2>&1 </dev/null", dir)
                         : fmt::format(" >'{}' 2>'{}/chromium.log' </dev/null", dom, dir);
  return std::system(command.c_str()) == 0;
}

// The lines a page's script put in its <pre id="measured">, from the
// document Chromium wrote; empty with `found` false when there is none.
std::vector<std::string> MeasuredLines(const std::string& dom, bool& found) {
  const std::string text = kit::ReadFile(dom);
  // The last one: the script holds the same text.
  const size_t start = text.rfind("<pre id=\"measured\">");
  const size_t end = text.find("</pre>", start);
  found = start != std::string::npos && end != std::string::npos;
  std::vector<std::string> lines;
  if (!found) return lines;
  std::stringstream in(text.substr(start + 19, end - start - 19));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Takes a screenshot of `file` in a window of that size; the PNG's text,
// empty when Chromium failed.
std::string Screenshot(const std::string& chromium, const std::string& dir, const std::string& file,
                       const std::string& png, int width, int height) {
  std::remove(png.c_str());
  if (!RunChromium(
          chromium, dir,
          fmt::format("--hide-scrollbars '--screenshot={}' --window-size={},{} 'file://{}'", png,
                      width, height, file))) {
    return "";
  }
  return kit::ReadFile(png);
}

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

bool Near(std::array<int, 3> got, std::array<int, 3> want, int tolerance) {
  for (int k = 0; k < 3; ++k) {
    if (std::abs(got[k] - want[k]) > tolerance) return false;
  }
  return true;
}

std::string Hex(std::array<int, 3> c) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", c[0], c[1], c[2]);
  return text;
}

// The picture's colours of a runway and of the ground.
const std::array<int, 3> kRunway = {0x4a, 0x4a, 0x4a};
const std::array<int, 3> kGround = {0xf4, 0xf1, 0xe8};

// How the picture's metres land on the screen: the view box scaled to fit
// the viewport, centred (the SVG's default fit).
struct Placement {
  double viewX, viewY, viewW, viewH;  // the view box
  double left, top, width, height;    // the viewport, in pixels

  std::pair<double, double> Pixel(double x, double y) const {
    double s = std::min(width / viewW, height / viewH);
    double offX = (width - viewW * s) / 2, offY = (height - viewH * s) / 2;
    return {left + offX + (x - viewX) * s, top + offY + (y - viewY) * s};
  }
};

// The view box of a picture, shown in a window of that size: the picture
// scales to the window.
Placement PlacementOf(const std::string& svg, double width, double height) {
  std::vector<XmlElement> elements = Elements(svg);
  Placement p{};
  if (elements.empty() || !elements[0].Find("viewBox")) return p;
  std::sscanf(elements[0].Find("viewBox")->c_str(), "%lf %lf %lf %lf", &p.viewX, &p.viewY, &p.viewW,
              &p.viewH);
  p.width = width;
  p.height = height;
  return p;
}

struct Probe {
  const char* what;
  double x, y;  // metres east and south of the reference point
  std::array<int, 3> colour;
};

// Points on the centre lines of the test airport's runways, away from
// their labels, their crossing and the reference point; and points of
// open ground.
const Probe kTestAirportProbes[] = {
    {"runway 9L, 600 m west", -600, 0, kRunway},
    {"runway 9L, 300 m west", -300, 0, kRunway},
    {"runway 9L, 400 m east", 400, 0, kRunway},
    {"runway 9L, 700 m east", 700, 0, kRunway},
    // Runway 3 from (100, -300) along (0.5, -0.866): 400 and 600 m on.
    {"runway 3, 400 m north-east of its centre", 300, -646.41, kRunway},
    {"runway 3, 600 m north-east of its centre", 400, -819.62, kRunway},
    {"ground north of the reference point", 0, -500, kGround},
    {"ground in the north-west", -600, -600, kGround},
    {"ground in the south-east", 700, 300, kGround},
};

void ExpectProbes(const Image& image, const Placement& placement, const Probe* probes, size_t count,
                  int tolerance) {
  for (size_t k = 0; k < count; ++k) {
    auto [px, py] = placement.Pixel(probes[k].x, probes[k].y);
    std::array<int, 3> got = image.At(px, py);
    EXPECT_TRUE(Near(got, probes[k].colour, tolerance))
        << probes[k].what << ": pixel " << px << "," << py << " is " << Hex(got) << ", not "
        << Hex(probes[k].colour);
  }
}

// Not blank: many colours, and most of the picture not white.
void ExpectNotBlank(const Image& image) {
  std::set<uint32_t> colours;
  size_t white = 0;
  for (size_t at = 0; at + 2 < image.rgb.size(); at += 3) {
    colours.insert(image.rgb[at] << 16 | image.rgb[at + 1] << 8 | image.rgb[at + 2]);
    white += image.rgb[at] == 255 && image.rgb[at + 1] == 255 && image.rgb[at + 2] == 255;
  }
  EXPECT_GT(colours.size(), 8u);
  EXPECT_LT(white, image.rgb.size() / 3);
}

class Screenshots : public ::testing::Test {
 protected:
  void SetUp() override {
    chromium_ = FindChromium();
    if (chromium_.empty()) GTEST_SKIP() << "chromium is not installed";
    dir_ = kit::ScratchDir(std::string("screenshots-") +
                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  std::string chromium_, dir_;
};

TEST_F(Screenshots, AnAirportsSvgShowsItsRunwaysWhereTheProjectionPutsThem) {
  kit::KitRun run = kit::Decompile(FileOf({TestAirport()}));
  std::vector<AirportPicture> pictures = PicturesOf(run.document);
  ASSERT_EQ(pictures.size(), 1u);
  const std::string svgPath = dir_ + "/kit_KPIC.svg";
  WriteText(svgPath, pictures[0].svg);
  // The picture fills the window, centred, in its own proportions.
  Placement placement = PlacementOf(pictures[0].svg, 900, 800);
  ASSERT_GT(placement.viewW, 0);
  Image image = DecodePng(Screenshot(chromium_, dir_, svgPath, dir_ + "/kit_KPIC.png", 900, 800));
  ASSERT_GT(image.width, 0u) << kit::ReadFile(dir_ + "/chromium.log");
  ExpectNotBlank(image);
  ExpectProbes(image, placement, kTestAirportProbes, std::size(kTestAirportProbes), 6);
}

TEST_F(Screenshots, TheLibraryPageShowsEachAirportsPicture) {
  kit::KitRun run = kit::Decompile(FileOf({TestAirport()}, {"Picture Field"}));
  std::vector<AirportPicture> pictures = PicturesOf(run.document, "scenery/ap");
  ASSERT_EQ(pictures.size(), 1u);
  LibraryPageRow row;
  row.cells = {"KPIC", "Picture Field"};
  row.svgLink = pictures[0].fileName;
  row.documentLink = "scenery/ap.xml";
  const std::string page = LibraryPage("Airports", {"Ident", "Name"}, {row});
  EXPECT_EQ(kit::XmlProblem(page), "");
  const std::string pagePath = dir_ + "/" + kLibraryPageFileName;
  WriteText(pagePath, page);
  // The thumbnail is the picture's own file, beside the page.
  std::filesystem::create_directories(dir_ + "/scenery");
  WriteText(dir_ + "/" + pictures[0].fileName, pictures[0].svg);
  Image image = DecodePng(Screenshot(chromium_, dir_, pagePath, dir_ + "/page.png", 1000, 700));
  ASSERT_GT(image.width, 0u) << kit::ReadFile(dir_ + "/chromium.log");
  ExpectNotBlank(image);

  // The small picture's ground is the view box on the screen.
  Placement placement = PlacementOf(pictures[0].svg, 0, 0);
  double minX = image.width, minY = image.height, maxX = -1, maxY = -1;
  for (uint32_t y = 0; y < image.height; ++y) {
    for (uint32_t x = 0; x < image.width; ++x) {
      if (!Near(image.At(x, y), kGround, 2)) continue;
      minX = std::min<double>(minX, x);
      minY = std::min<double>(minY, y);
      maxX = std::max<double>(maxX, x + 1);
      maxY = std::max<double>(maxY, y + 1);
    }
  }
  ASSERT_GT(maxX, minX);
  // Fitted into 160 by 120 pixels, in proportion.
  const double scale = std::min(160 / placement.viewW, 120 / placement.viewH);
  EXPECT_NEAR(maxX - minX, placement.viewW * scale, 2);
  EXPECT_NEAR(maxY - minY, placement.viewH * scale, 2);
  placement.left = minX;
  placement.top = minY;
  placement.width = maxX - minX;
  placement.height = maxY - minY;
  // At this size runway 9L is a few pixels wide: its centre line is still
  // the runway's colour, give or take the smoothing of its edges (runway
  // 3, narrower, is not).
  std::vector<Probe> probes;
  for (const Probe& p : kTestAirportProbes) {
    if (std::string_view(p.what).rfind("runway 3,", 0) != 0) probes.push_back(p);
  }
  ExpectProbes(image, placement, probes.data(), probes.size(), 24);
}

// What the browser measures of a picture shown in a window of that size:
// the lines the page's script writes, each "<what> <values>".
const char kMeasure[] = R"(<script>
const out = [], S = document.querySelector('svg').getBoundingClientRect();
const W = S.width, H = S.height;
const box = e => e.getBoundingClientRect();
for (const cls of ['title', 'scale-bar', 'legend', 'north-arrow', 'frame']) {
  const e = document.querySelector('.' + cls);
  if (!e) { out.push('missing ' + cls); continue; }
  const r = box(e);
  if (r.left < -0.5 || r.top < -0.5 || r.right > W + 0.5 || r.bottom > H + 0.5)
    out.push('outside ' + cls);
}
out.push('title-height ' + box(document.querySelector('.title')).height.toFixed(1));
const labels = [...document.querySelectorAll('.labels text, .ticks text')];
out.push('labels ' + labels.length);
for (let i = 0; i < labels.length; ++i) {
  const a = box(labels[i]);
  for (let j = i + 1; j < labels.length; ++j) {
    const b = box(labels[j]);
    if (a.left < b.right - 0.5 && b.left < a.right - 0.5 && a.top < b.bottom - 0.5 &&
        b.top < a.bottom - 0.5)
      out.push('overlap ' + labels[i].textContent + ' / ' + labels[j].textContent);
  }
}
const frame = box(document.querySelector('.frame'));
let minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
for (const e of document.querySelectorAll('.runway, .taxiway-path, .parking, .apron')) {
  const r = box(e);
  minX = Math.min(minX, r.left); minY = Math.min(minY, r.top);
  maxX = Math.max(maxX, r.right); maxY = Math.max(maxY, r.bottom);
}
out.push('filled ' + Math.max((maxX - minX) / frame.width, (maxY - minY) / frame.height).toFixed(2));
document.body.insertAdjacentHTML('beforeend', '<pre id="measured">' + out.join('\n') + '</pre>');
</script>)";

struct Measured {
  std::vector<std::string> problems;  // "missing ...", "outside ...", "overlap ..."
  double titleHeight = 0, filled = 0;
  int labels = 0;
};

// Shows the picture in a box of that size, as its own file fills a window
// (a headless window has a least size of its own), and measures it.
Measured Measure(const std::string& chromium, const std::string& dir, const std::string& svg,
                 int width, int height) {
  const std::string page = dir + "/measure.html";
  WriteText(page,
            "<!DOCTYPE html><html><head><style>html, body { margin: 0; } svg { display: block; "
            "width: " +
                std::to_string(width) + "px; height: " + std::to_string(height) +
                "px; }</style></head><body>\n" + svg.substr(svg.find("<svg")) + kMeasure +
                "</body></html>\n");
  const std::string dom = dir + "/dom.html";
  Measured m;
  if (!RunChromium(chromium, dir,
                   fmt::format("--hide-scrollbars --window-size={},{} --dump-dom 'file://{}'",
                               width + 100, height + 100, page),
                   dom)) {
    m.problems.push_back("chromium failed: " + kit::ReadFile(dir + "/chromium.log"));
    return m;
  }
  bool found = false;
  const std::vector<std::string> lines = MeasuredLines(dom, found);
  if (!found) {
    m.problems.push_back("nothing measured");
    return m;
  }
  for (const std::string& line : lines) {
    if (line.rfind("title-height ", 0) == 0) {
      m.titleHeight = std::stod(line.substr(13));
    } else if (line.rfind("filled ", 0) == 0) {
      m.filled = std::stod(line.substr(7));
    } else if (line.rfind("labels ", 0) == 0) {
      m.labels = std::stoi(line.substr(7));
    } else {
      m.problems.push_back(line);
    }
  }
  return m;
}

// Runs the page in the browser with `script` after its own, and gives the
// lines the script puts in a <pre id="measured">.
std::vector<std::string> RunInPage(const std::string& chromium, const std::string& dir,
                                   const std::string& page, const std::string& script) {
  const std::string path = dir + "/run.html";
  std::string text = page;
  text.insert(text.rfind("</body>"), "<script>\n" + script + "\n</script>\n");
  WriteText(path, text);
  const std::string dom = dir + "/dom.html";
  if (!RunChromium(chromium, dir,
                   fmt::format("--window-size=1200,900 --dump-dom 'file://{}'", path), dom)) {
    return {"chromium failed"};
  }
  bool found = false;
  std::vector<std::string> lines = MeasuredLines(dom, found);
  if (!found) return {"nothing measured"};
  return lines;
}

// Three letters for 0 to 17575: 0 is "AAA", 1 "AAB", 26 "ABA".
std::string Letters(unsigned n) {
  return {static_cast<char>('A' + n / 676), static_cast<char>('A' + n / 26 % 26),
          static_cast<char>('A' + n % 26)};
}

// A library of 5,000 airports: the search box finds one by its identifier,
// a click on the name's column sorts the rows by name, a second click the
// other way round; the first 500 of the rows that match are shown.
TEST_F(Screenshots, TheLibraryPageSearchesAndSortsFiveThousandAirports) {
  kit::KitRun run = kit::Decompile(FileOf({TestAirport()}));
  std::vector<AirportPicture> pictures = PicturesOf(run.document);
  ASSERT_EQ(pictures.size(), 1u);
  WriteText(dir_ + "/kit_KPIC.svg", pictures[0].svg);
  std::vector<LibraryPageRow> rows(5000);
  for (unsigned k = 0; k < rows.size(); ++k) {
    // Names in an order of their own: 7919 is prime to 5000.
    const std::string ident = fmt::format("K{:04}", k);
    const std::string name = "Field " + Letters(k * 7919 % 5000);
    const std::string file = fmt::format("scenery/area{:02}.bgl", k / 100);
    rows[k].cells = {ident, name, file};
    rows[k].search = ident + " | " + name + " | " + file;
    rows[k].svgLink = "kit_KPIC.svg";
    rows[k].documentLink = "kit.xml";
  }
  const std::string page = LibraryPage("Airports", {"ident", "name", "file"}, rows);
  EXPECT_EQ(kit::XmlProblem(page.substr(page.find("<html"))), "");
  const std::string script = R"(
const out = [], search = document.getElementById('search');
const count = document.getElementById('count');
const shown = () => Array.from(document.querySelectorAll('#airports tbody tr')).filter(r => !r.hidden);
const nameHead = Array.from(document.querySelectorAll('#airports th')).find(t => t.textContent === 'name');
const column = Number(nameHead.dataset.column);
out.push('count ' + count.textContent);
search.value = 'k4321';
search.dispatchEvent(new Event('input'));
out.push('search ' + count.textContent + ': ' + shown().map(r => r.cells[1].textContent).join(','));
search.value = '';
search.dispatchEvent(new Event('input'));
nameHead.click();
let names = shown().map(r => r.cells[column].textContent);
out.push('sorted ' + names.slice(0, 3).join(',') + ' ' + names.every((n, i) => i === 0 || names[i - 1] <= n));
nameHead.click();
names = shown().map(r => r.cells[column].textContent);
out.push('reversed ' + names.slice(0, 2).join(',') + ' ' + names.every((n, i) => i === 0 || names[i - 1] >= n));
search.value = 'k0042';
search.dispatchEvent(new Event('input'));
out.push('search after sort ' + count.textContent + ': ' + shown().map(r => r.cells[1].textContent).join(','));
document.body.insertAdjacentHTML('beforeend', '<pre id="measured">' + out.join('\n') + '</pre>');
)";
  std::vector<std::string> lines = RunInPage(chromium_, dir_, page, script);
  // The last name is that of 4999 = 7 * 676 + 10 * 26 + 7: "HKH".
  const std::vector<std::string> expected = {
      "count 5000 of 5000 airports match, the first 500 shown",
      "search 1 of 5000 airports match: K4321",
      "sorted Field AAA,Field AAB,Field AAC true",
      "reversed Field HKH,Field HKG true",
      "search after sort 1 of 5000 airports match: K0042",
  };
  EXPECT_EQ(lines, expected);
}

// The bundled sample's main airport on a thumbnail, a screen and a large
// screen: all of it inside the window, the title readable, no label over
// another.
TEST_F(Screenshots, TheSamplesAirportReadsFromAThumbnailToALargeScreen) {
  kit::KitRun run = kit::Decompile(kit::BuildSample(), "sample.xml", "sample.bgl");
  std::vector<AirportPicture> pictures = PicturesOf(run.document);
  ASSERT_EQ(pictures.size(), 2u);
  const struct { int width, height; } windows[] = {{300, 300}, {1000, 900}, {3000, 1800}};
  for (auto w : windows) {
    Measured m = Measure(chromium_, dir_, pictures[0].svg, w.width, w.height);
    EXPECT_TRUE(m.problems.empty()) << w.width << " px: " << ::testing::PrintToString(m.problems);
    EXPECT_GE(m.titleHeight, 9.0) << w.width << " px";
    // Runway and taxiway names, sizes, parking names and the border's
    // ticks.
    EXPECT_GE(m.labels, 10) << w.width << " px";
  }
}

// Parking radii of many kilometres and paths kilometres wide are left out:
// the airport's runways and taxiways still fill the frame.
TEST_F(Screenshots, DamagedSizesDoNotShrinkTheAirport) {
  kit::AirportSpec airport = TestAirport();
  const uint32_t spot = 12 | 8u << 8 | 1u << 12;
  airport.subrecords
      .Append(kit::TaxiwayList(
          0x1B, 3,
          kit::Blob()
              .Append(kit::TaxiwayParking(spot, 16307.2f, 0.0f, picture_test::RawLatAt(450),
                                          picture_test::RawLonAt(0)))
              .Append(kit::TaxiwayParking(spot, 12000.0f, 0.0f, picture_test::RawLatAt(350),
                                          picture_test::RawLonAt(0)))
              .Append(kit::TaxiwayParking(spot, 1e9f, 0.0f, picture_test::RawLatAt(400),
                                          picture_test::RawLonAt(50)))))
      .Append(kit::TaxiwayPaths({{0, 1, 1, 0, 0, 4, 9000.0f, 0}, {1, 2, 1, 0, 0, 4, 1e30f, 0}}));
  kit::KitRun run = kit::Decompile(FileOf({airport}));
  std::vector<AirportPicture> pictures = PicturesOf(run.document);
  ASSERT_EQ(pictures.size(), 1u);
  EXPECT_NE(pictures[0].svg.find("3 parking spots, 2 taxiway paths -->"), std::string::npos)
      << pictures[0].svg;
  Measured m = Measure(chromium_, dir_, pictures[0].svg, 1000, 900);
  EXPECT_TRUE(m.problems.empty()) << ::testing::PrintToString(m.problems);
  EXPECT_GT(m.filled, 0.75);
}

// The bundled sample's main airport, as the README shows it
// (docs/airport-picture.png is this test's screenshot).
TEST_F(Screenshots, TheSamplesAirportAsTheReadmeShowsIt) {
  kit::KitRun run = kit::Decompile(kit::BuildSample(), "sample.xml", "sample.bgl");
  std::vector<AirportPicture> pictures = PicturesOf(run.document, dir_ + "/sample");
  ASSERT_EQ(pictures.size(), 2u);
  ASSERT_EQ(pictures[0].fileName, dir_ + "/sample_KMVN.svg");
  WriteText(pictures[0].fileName, pictures[0].svg);
  // A window of the picture's own proportions, 800 pixels wide.
  Placement placement = PlacementOf(pictures[0].svg, 800, 800);
  ASSERT_GT(placement.viewW, 0);
  const int width = 800,
            height = static_cast<int>(std::lround(800 * placement.viewH / placement.viewW));
  placement.height = height;
  const std::string png = dir_ + "/sample_KMVN.png";
  Image image = DecodePng(Screenshot(chromium_, dir_, pictures[0].fileName, png, width, height));
  ASSERT_GT(image.width, 0u) << kit::ReadFile(dir_ + "/chromium.log");
  ExpectNotBlank(image);
  // Runway 16L: 2500 m on heading 161.5 through the reference point, so
  // 600 m either way along (0.3173, 0.9483).
  const Probe probes[] = {
      {"runway 16L, 600 m south-south-east", 190.38, 568.98, kRunway},
      {"runway 16L, 900 m north-north-west", -285.57, -853.47, kRunway},
  };
  ExpectProbes(image, placement, probes, std::size(probes), 6);
  std::printf("The sample's picture: %s\n", png.c_str());
}

}  // namespace
}  // namespace morvane

#endif
