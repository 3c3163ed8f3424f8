// Micro-benchmarks of the hot paths: coordinate text, the numeric
// conversions of the row tables, and one whole airport.
#include <benchmark/benchmark.h>

#include "decode/coords.h"
#include "decode/fixed.h"
#include "kit/bgl_builder.h"
#include "kit/run_kit.h"
#include "kit/sample.h"
#include "output/xml_output.h"

namespace {

using namespace morvane;

void BM_LatLonText(benchmark::State& state) {
  uint32_t raw = 0x1234567;
  for (auto _ : state) {
    std::string lat = LatToString(raw);
    std::string lon = LonToString(raw * 3);
    benchmark::DoNotOptimize(lat);
    benchmark::DoNotOptimize(lon);
    // The step changes the raw angle on each pass, so the conversions don't see one constant
    // input; the unsigned value simply wraps modulo 2^32.
    raw += 7919;
  }
}
BENCHMARK(BM_LatLonText);

void BM_RowConversions(benchmark::State& state) {
  CXmlOutput out;
  out.OpenInMemory();
  double metres = 123.456;
  int index = 0;
  for (auto _ : state) {
    out.Row(FMT_COMPILE("    alt=\"{}M\"\r\n"), Fixed<2>(metres * 0.001));
    out.Row(FMT_COMPILE("    heading=\"{}\"\r\n"), Fixed<3>(metres));
    out.Row(FMT_COMPILE("    index=\"{}\"\r\n"), index++);
    out.Row(FMT_COMPILE("    frequency=\"{}\"\r\n"), Fixed<3>(118.1));
    metres += 0.37;
    // The document grows by four rows on each pass. Once it holds more than 16,777,216 bytes (1 <<
    // 24) it is opened again, so a long run does not pile up output without limit.
    if (out.Document().size() > (1 << 24)) out.OpenInMemory();
  }
}
BENCHMARK(BM_RowConversions);

void BM_WholeAirport(benchmark::State& state) {
  kit::BglFile file;
  kit::AddSampleAirports(file);
  std::vector<uint8_t> bytes = file.Build();
  size_t written = 0;
  for (auto _ : state) {
    kit::KitRun run = kit::Decompile(bytes);
    written += run.document.size();
    benchmark::DoNotOptimize(run);
  }
  // The rate is in bytes of XML produced, not bytes of BGL read.
  state.SetBytesProcessed(static_cast<int64_t>(written));
}
BENCHMARK(BM_WholeAirport);

}  // namespace

BENCHMARK_MAIN();
