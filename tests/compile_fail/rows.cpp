// Rows of the document that must not compile: each case is built on its
// own (-DROW_CASE=n) and the build must fail; case 0 is the control that
// must compile, so that a failure is the row's own.
#include <cstdint>
#include <string_view>

#include "decode/fixed.h"
#include "decode/text.h"
#include "output/xml_output.h"

namespace morvane {

void WriteRows(CXmlOutput& out, uint32_t number, double value, std::string_view name) {
#if ROW_CASE == 0
  out.Row(FMT_COMPILE("  a=\"{:x}\" b=\"{}\" c=\"{}\"\r\n"), number, Fixed<2>(value), Text{name});
  out.Write("  </A>\r\n");
#elif ROW_CASE == 1
  // A text where a hexadecimal number belongs.
  out.Row(FMT_COMPILE("  a=\"{:x}\"\r\n"), name);
#elif ROW_CASE == 2
  // One argument too few.
  out.Row(FMT_COMPILE("  a=\"{}\" b=\"{}\"\r\n"), number);
#elif ROW_CASE == 3
  // One argument too many.
  out.Row(FMT_COMPILE("  a=\"{}\"\r\n"), number, number);
#elif ROW_CASE == 4
  // A precision given to a fixed-notation number, which carries its own.
  out.Row(FMT_COMPILE("  a=\"{:.3f}\"\r\n"), Fixed<2>(value));
#elif ROW_CASE == 5
  // A bare line feed in a row.
  out.Row(FMT_COMPILE("  a=\"{}\"\n"), number);
#elif ROW_CASE == 6
  // A bare line feed in a literal.
  out.Write("  </A>\n");
#elif ROW_CASE == 7
  // A format that is not a compile-time one.
  out.Row("  a=\"{}\"\r\n", number);
#elif ROW_CASE == 8
  // A flag, which is written as the keyword it stands for.
  out.Row(FMT_COMPILE("  a=\"{}\"\r\n"), number != 0);
#elif ROW_CASE == 9
  // A number without the decimals it is written with.
  out.Row(FMT_COMPILE("  a=\"{}\"\r\n"), value);
#endif
  (void)number;
  (void)value;
  (void)name;
}

}  // namespace morvane
