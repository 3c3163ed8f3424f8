#include "models/model_section.h"

#include <fmt/compile.h>
#include <fmt/format.h>

#include <map>
#include <string>
#include <utility>

#include "bytes/damage.h"
#include "container/handlers.h"
#include "container/read_ranges.h"
#include "decode/text.h"
#include "output/output_budget.h"
#include "output/output_files.h"
#include "run/driver.h"

namespace morvane {

HandlerPtr NewModelSection(CRunContext& run, const SectionEntry& entry) {
  return std::make_unique<CModelSection>(run, entry);
}

namespace {

// Adds the model file to the run's outputs and writes the model into it in
// one piece. False when it cannot be made or written: the message is
// printed, and the run will leave no file in place. False too, without a
// message, when the model would pass the run's output budget.
bool WriteModelFile(CRunContext& run, const std::string& fileName, ByteView model) {
  if (!run.outputs) return true;
  if (run.budget && !run.budget->Charge(model.size())) return false;
  std::string error;
  if (run.outputs->WriteCompanion(
          fileName, std::string_view(reinterpret_cast<const char*>(model.data()), model.size()),
          error)) {
    return true;
  }
  run.console.Err(error);
  return false;
}

}  // namespace

// The subsection opens with `count` ModelEntry rows; each points at the
// model's bytes inside the subsection. Every model goes to its own file,
// named after the document, and is listed as a ModelData element. Entries
// that name exactly the bytes of a model copied out before share its file:
// each gets its own element under its own name, so that the objects placing
// it still find it, but no file of its own. A model whose bytes overlap
// those of a model copied out before in any other way is reported and passed
// over: entries naming parts of the same bytes would each write them again.
void CModelSection::ProcessSubsection(uint32_t, uint32_t count, ByteView data) {
  // After a model file that failed the run leaves no file: make no more.
  if (m_run.writeFailed || m_run.OutputSpent()) return;
  const std::string stem = OutputStem(m_run.outputName);
  CReadRanges copied;
  // The file of each model copied out, by its bytes' file offset and size.
  std::map<std::pair<uint32_t, size_t>, std::string> files;
  for (uint32_t i = 0; i < count; ++i) {
    const size_t at = static_cast<size_t>(i) * ModelEntry::kSize;
    std::optional<ByteView> entry = data.Sub(at, ModelEntry::kSize);
    if (!entry) {
      ReportCutShort(console, "model entry", data.FileOffset(at), "subsection");
      return;
    }
    std::optional<ByteView> model =
        data.Sub(entry->Get(ModelEntry::kStart), entry->Get(ModelEntry::kLength));
    if (!model) {
      ReportCutShort(console, "model of the entry", entry->FileOffset(), "subsection");
      return;
    }
    const std::pair<uint32_t, size_t> where{model->FileOffset(), model->size()};
    auto shared = model->size() == 0 ? files.end() : files.find(where);
    if (shared != files.end()) {
      WriteModelData(*entry, shared->second);
      continue;
    }
    if (!copied.AddIfNew(model->FileOffset(), model->FileOffset() + uint64_t{model->size()})) {
      ReportOverlap(console, "model", model->FileOffset());
      continue;
    }

    std::string fileName = fmt::format(FMT_COMPILE("{}_{:02}.mdl"), stem, m_nModel);
    if (!WriteModelFile(m_run, fileName, *model)) {
      m_run.writeFailed = true;
      return;
    }
    WriteModelData(*entry, fileName);
    if (model->size() != 0) files.emplace(where, std::move(fileName));
    ++m_nModel;
  }
}

void CModelSection::WriteModelData(ByteView entry, const std::string& fileName) {
  xmlOut.Write("<ModelData\r\n");
  xmlOut.Row(FMT_COMPILE("  name=\"{:08x}{:08x}{:08x}{:08x}\"\r\n"), entry.U32(ModelEntry::kName),
             entry.U32(ModelEntry::kName + 4), entry.U32(ModelEntry::kName + 8),
             entry.U32(ModelEntry::kName + 12));
  xmlOut.Row(FMT_COMPILE("  sourceFile=\"{}\"\r\n"), FileNameAttribute(fileName));
  xmlOut.Write("  fileOffset=\"0\"/>\r\n");
}

}  // namespace morvane
