#include "pictures/library_page.h"

#include <fmt/format.h>

#include "pictures/airport_svg.h"

namespace morvane {

namespace {

// The picture's text without its XML declaration, to stand inside the page.
std::string_view InlineSvg(std::string_view svg) {
  size_t start = svg.find("<svg");
  return start == std::string_view::npos ? std::string_view() : svg.substr(start);
}

}  // namespace

std::string LinkTarget(std::string_view path) {
  std::string out;
  for (char c : path) {
    unsigned char b = static_cast<unsigned char>(c);
    bool plain = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') ||
                 b == '-' || b == '.' || b == '_' || b == '~' || b == '/';
    if (plain) {
      out += c;
    } else {
      out += fmt::format("%{:02X}", b);
    }
  }
  // A first component with a colon would read as a scheme; "./" keeps it a path.
  if (!out.empty() && out[0] != '/' && out[0] != '.') out = "./" + out;
  return out;
}

std::string CLibraryPage::Begin(std::string_view title, const std::vector<std::string>& headers) {
  std::string page(kLibraryPageStart);
  page += fmt::format(
      "<html lang=\"en\">\n"
      "<head>\n"
      "<meta charset=\"utf-8\"/>\n"
      "<title>{0}</title>\n"
      "<style>\n"
      "body {{ font-family: sans-serif; margin: 1em; background: #ffffff; color: #222222; }}\n"
      "table {{ border-collapse: collapse; }}\n"
      "th, td {{ border: 1px solid #cccccc; padding: 4px 8px; text-align: left; "
      "vertical-align: middle; }}\n"
      "th {{ background: #eeeeee; }}\n"
      ".picture svg {{ display: block; width: 240px; height: 240px; }}\n"
      ".picture svg .labels, .picture svg .title {{ display: none; }}\n"
      "</style>\n"
      "</head>\n"
      "<body>\n"
      "<h1>{0}</h1>\n"
      "<table>\n"
      "<thead><tr><th>Picture</th>",
      SvgText(title));
  for (const std::string& h : headers) page += fmt::format("<th>{}</th>", SvgText(h));
  page += "<th>Document</th></tr></thead>\n<tbody>\n";
  return page;
}

std::string CLibraryPage::Row(const LibraryPageRow& row) {
  std::string text = "<tr><td class=\"picture\">";
  std::string_view svg = InlineSvg(row.svg);
  if (!row.svgLink.empty()) {
    text += fmt::format("<a href=\"{}\">", SvgText(LinkTarget(row.svgLink)));
  }
  text += svg.empty() ? std::string_view("(no picture)") : svg;
  if (!row.svgLink.empty()) text += "</a>";
  text += "</td>";
  for (const std::string& cell : row.cells) text += fmt::format("<td>{}</td>", SvgText(cell));
  if (row.documentLink.empty()) {
    text += "<td></td>";
  } else {
    text += fmt::format("<td><a href=\"{}\">{}</a></td>", SvgText(LinkTarget(row.documentLink)),
                        SvgText(row.documentName.empty() ? row.documentLink : row.documentName));
  }
  return text + "</tr>\n";
}

std::string CLibraryPage::End() { return "</tbody>\n</table>\n</body>\n</html>\n"; }

std::string LibraryPage(std::string_view title, const std::vector<std::string>& headers,
                        const std::vector<LibraryPageRow>& rows) {
  std::string page = CLibraryPage::Begin(title, headers);
  for (const LibraryPageRow& row : rows) page += CLibraryPage::Row(row);
  return page + CLibraryPage::End();
}

}  // namespace morvane
