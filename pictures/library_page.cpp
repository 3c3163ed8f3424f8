/*
 * Builds one HTML page that lists airports in a table which can be searched and sorted in the
 * browser. The text is made in three stages that must be joined in order: the head with the open
 * table, one table row per airport, and the closing tags with the script. The stages share no
 * state, so a caller can write rows out as they come or have the whole page built as one string.
 * Values from the caller are escaped for markup, and links are percent-encoded before that, while
 * the style and script go in as they are. The script relies on the ids, the `loading` class and
 * the column numbers that the markup carries.
 */
#include "pictures/library_page.h"

#include <fmt/format.h>

#include "pictures/airport_svg.h"

namespace morvane {

namespace {

// The page's style and script. The script is written without '<' and '&'
// so that the page stays well-formed XML as well as HTML. The table is laid
// out once, when the script has made it searchable: a browser that laid
// out a table of many thousand rows again and again while it grows would
// take seconds. Of the rows that match the search, the first 500 are
// shown (a button shows 500 more), which keeps every layout quick.
constexpr std::string_view kStyle =
    R"(body { font-family: sans-serif; margin: 1em; background: #ffffff; color: #222222; }
#tools { position: sticky; top: 0; background: #ffffff; padding: 0.5em 0; z-index: 1; }
#search { font-size: 1em; width: 24em; max-width: 100%; padding: 0.3em; }
#count { margin-left: 1em; }
table { border-collapse: collapse; width: 100%; table-layout: fixed; }
th, td { border: 1px solid #cccccc; padding: 4px 6px; text-align: left; vertical-align: middle;
  overflow-wrap: anywhere; }
th { background: #eeeeee; cursor: pointer; user-select: none; }
th[aria-sort=ascending]::after { content: " \25B2"; }
th[aria-sort=descending]::after { content: " \25BC"; }
th.picture { width: 168px; cursor: default; }
#airports.loading { display: none; }
td.picture img { display: block; width: 160px; height: 120px; object-fit: contain; }
)";

// The rows are collected once, so the script has to run after the last of them. Sorting reorders
// that same array, so the limit then counts in the sorted order. `matched` grows only on a hit:
// with 1200 hits and a limit of 500, hits 1 to 500 are visible and the count still reaches 1200.
// `hidden` is written only where it changes. A new search or sort sets the limit back to 500.
// `step` and the button's "Show 500 more" must be changed together.
constexpr std::string_view kScript = R"((function () {
  const body = document.querySelector('#airports tbody');
  const rows = Array.from(body.rows);
  const texts = new Map(rows.map(r => [r, (r.dataset.search || r.textContent).toLowerCase()]));
  const search = document.getElementById('search');
  const count = document.getElementById('count');
  const more = document.getElementById('more');
  const step = 500;
  let limit = step;
  function show() {
    const q = search.value.trim().toLowerCase();
    let matched = 0;
    rows.forEach(r => {
      const hit = q === '' || texts.get(r).includes(q);
      const visible = hit ? limit >= ++matched : false;
      if (r.hidden === visible) r.hidden = !visible;
    });
    const shown = Math.min(matched, limit);
    count.textContent = matched + ' of ' + rows.length + ' airports match' +
      (shown === matched ? '' : ', the first ' + shown + ' shown');
    more.hidden = shown === matched;
  }
  more.addEventListener('click', () => { limit += step; show(); });
  const collator = new Intl.Collator(undefined, { numeric: true, sensitivity: 'base' });
  document.querySelectorAll('#airports th[data-column]').forEach(th => {
    th.addEventListener('click', () => {
      limit = step;
      const column = Number(th.dataset.column);
      const up = th.getAttribute('aria-sort') !== 'ascending';
      document.querySelectorAll('#airports th').forEach(h => h.removeAttribute('aria-sort'));
      th.setAttribute('aria-sort', up ? 'ascending' : 'descending');
      const keys = new Map(rows.map(r => [r, r.cells[column].textContent]));
      rows.sort((a, b) => (up ? 1 : -1) * collator.compare(keys.get(a), keys.get(b)));
      body.append(...rows);
      show();
    });
  });
  search.addEventListener('input', () => { limit = step; show(); });
  show();
  document.getElementById('airports').classList.remove('loading');
})();
)";

}  // namespace

// Takes a raw path, not one already encoded, since '%' itself becomes "%25". Slashes stay as
// separators: "a b/c.svg" gives "./a%20b/c.svg". An empty path stays empty.
std::string LinkTarget(std::string_view path) {
  std::string out;
  for (char c : path) {
    // Unsigned keeps the value within 0 to 255, so that each escaped byte gives exactly two hex
    // digits.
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
  // Doubled braces come out as single ones here; those inside `kStyle` need no doubling because it
  // is an argument. The noscript rule shows the table where no script can remove `loading`.
  page += fmt::format(
      "<html lang=\"en\">\n"
      "<head>\n"
      "<meta charset=\"utf-8\"/>\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"/>\n"
      "<title>{0}</title>\n"
      "<style>\n{1}</style>\n"
      "</head>\n"
      "<body>\n"
      "<h1>{0}</h1>\n"
      "<div id=\"tools\"><input id=\"search\" type=\"search\" placeholder=\"Search ident, name, "
      "city, country or file\" aria-label=\"Search\"/><span id=\"count\"></span> <button "
      "id=\"more\" "
      "type=\"button\" hidden=\"hidden\">Show 500 more</button></div>\n"
      "<noscript><style>#airports.loading {{ display: table; }}</style></noscript>\n"
      "<table id=\"airports\" class=\"loading\">\n"
      "<thead><tr><th class=\"picture\">Picture</th>",
      SvgText(title), kStyle);
  // The picture is column 0; the cells follow, then the document.
  size_t column = 1;
  for (const std::string& h : headers) {
    page += fmt::format("<th data-column=\"{}\">{}</th>", column++, SvgText(h));
  }
  // `column` is now one past the last header: with two headers, they are 1 and 2 and this is 3.
  page += fmt::format("<th data-column=\"{}\">Document</th></tr></thead>\n<tbody>\n", column);
  return page;
}

// `row.cells` needs one entry per header, in the same order, because sorting looks cells up by
// column number. Without a search text, the script searches the row's visible text.
std::string CLibraryPage::Row(const LibraryPageRow& row) {
  std::string text = "<tr";
  if (!row.search.empty()) text += fmt::format(" data-search=\"{}\"", SvgText(row.search));
  text += "><td class=\"picture\">";
  if (row.svgLink.empty()) {
    text += "(no picture)";
  } else {
    const std::string link = SvgText(LinkTarget(row.svgLink));
    text += fmt::format(
        "<a href=\"{0}\"><img loading=\"lazy\" decoding=\"async\" src=\"{0}\" alt=\"{1}\" "
        "width=\"160\" height=\"120\"/></a>",
        link, SvgText(row.cells.empty() ? row.svgLink : row.cells[0]));
  }
  text += "</td>";
  for (const std::string& cell : row.cells) text += fmt::format("<td>{}</td>", SvgText(cell));
  // The empty cell keeps the column in place, so that sorting by Document finds a cell in this row
  // too.
  if (row.documentLink.empty()) {
    text += "<td></td>";
  } else {
    text += fmt::format("<td><a href=\"{}\">{}</a></td>", SvgText(LinkTarget(row.documentLink)),
                        SvgText(row.documentName.empty() ? row.documentLink : row.documentName));
  }
  return text + "</tr>\n";
}

// The script comes after the closed table, so that all rows exist when it runs.
std::string CLibraryPage::End() {
  return fmt::format("</tbody>\n</table>\n<script>\n{}</script>\n</body>\n</html>\n", kScript);
}

std::string LibraryPage(std::string_view title, const std::vector<std::string>& headers,
                        const std::vector<LibraryPageRow>& rows) {
  std::string page = CLibraryPage::Begin(title, headers);
  for (const LibraryPageRow& row : rows) page += CLibraryPage::Row(row);
  return page + CLibraryPage::End();
}

}  // namespace morvane
