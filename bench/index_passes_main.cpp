// The part of a one-airport run that no airport can do without: reads the
// input as the tool does, then runs the index passes that the airports
// take from (the name list, the airport summaries, and the index passes of
// the VOR, waypoint and NDB sections), each on a thread of its own, while
// this thread walks the object section for its sign groups, with nothing
// written. bench/one_airport.sh times it beside the one-airport run.
//   morvane_index_passes <file.bgl>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "container/bgl_section.h"
#include "container/run_context.h"
#include "container/section_table.h"
#include "container/write_filter.h"
#include "output/console.h"
#include "output/output_files.h"
#include "output/xml_output.h"

int main(int argc, char** argv) {
  using namespace morvane;
  if (argc != 2) {
    std::fprintf(stderr, "usage: morvane_index_passes <file.bgl>\n");
    return 2;
  }
  InputFile input = ReadInputFile(argv[1]);
  if (input.status != InputFile::Status::kRead) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 1;
  }
  const ByteView file(input.bytes.get(), input.size);
  CConsole console = CConsole::Recording();
  CXmlOutput out;
  out.OpenDiscarding();
  CRunContext run(file, out, console, "index.xml");
  CSectionHandlers h = CreateSectionHandlers(run);

  // Each pass with a context of its own, as the run gives it.
  struct Pass {
    explicit Pass(ByteView file) : console(CConsole::Recording()), run(file, out, console, "") {
      out.OpenDiscarding();
    }
    CConsole console;
    CXmlOutput out;
    CRunContext run;
    std::unique_ptr<CBglSection> handler;
  };
  std::vector<std::unique_ptr<Pass>> passes;
  for (CBglSection* section :
       {h.nameList.get(), h.airportSummary.get(), h.navaid.get(), h.waypoint.get(), h.ndb.get()}) {
    if (!section) continue;
    auto pass = std::make_unique<Pass>(file);
    pass->handler = section->NewLike(pass->run);
    pass->handler->m_bIndexPass = true;
    passes.push_back(std::move(pass));
  }
  std::vector<std::thread> threads;
  for (auto& pass : passes)
    threads.emplace_back([p = pass.get()] { p->handler->ProcessSection(); });
  if (h.object) {
    CMutedScope muted(out, console, true);
    h.object->m_inPieces = false;
    h.object->ProcessSection();
  }
  for (std::thread& t : threads) t.join();
  out.Close();
  return 0;
}
