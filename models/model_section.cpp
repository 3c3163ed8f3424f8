#include "models/model_section.h"

#include <fmt/compile.h>
#include <fmt/format.h>

#include <string>

#include "bytes/damage.h"
#include "driver/driver.h"
#include "driver/handlers.h"
#include "driver/output_files.h"
#include "driver/read_ranges.h"

namespace morvane {

HandlerPtr NewModelSection(CRunContext& run, const SectionEntry& entry) {
  return std::make_unique<CModelSection>(run, entry);
}

namespace {

// Adds the model file to the run's outputs and writes the model into it in
// one piece. False when it cannot be made or written: the message is
// printed, and the run will leave no file in place.
bool WriteModelFile(CRunContext& run, const std::string& fileName, ByteView model) {
  if (!run.outputs) return true;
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
// named after the document, and is listed as a ModelData element. A model
// whose bytes overlap those of a model copied out before is reported and
// passed over: entries naming the same bytes would each write them again.
void CModelSection::ProcessSubsection(uint32_t, uint32_t count, ByteView data) {
  // After a model file that failed the run leaves no file: make no more.
  if (m_run.writeFailed) return;
  const std::string stem = OutputStem(m_run.outputName);
  CReadRanges copied;
  for (uint32_t i = 0; i < count; ++i) {
    const size_t at = static_cast<size_t>(i) * ModelEntry::kSize;
    std::optional<ByteView> entry = data.Sub(at, ModelEntry::kSize);
    if (!entry) {
      ReportCutShort(console, "model entry", data.FileOffset(at), "subsection");
      return;
    }
    std::optional<ByteView> model =
        data.Sub(entry->U32(ModelEntry::kStart), entry->U32(ModelEntry::kLength));
    if (!model) {
      ReportCutShort(console, "model of the entry", entry->FileOffset(), "subsection");
      return;
    }
    if (!copied.AddIfNew(model->FileOffset(), model->FileOffset() + uint64_t{model->size()})) {
      ReportOverlap(console, "model", model->FileOffset());
      continue;
    }

    const std::string fileName = fmt::format(FMT_COMPILE("{}_{:02}.mdl"), stem, m_nModel);
    if (!WriteModelFile(m_run, fileName, *model)) {
      m_run.writeFailed = true;
      return;
    }

    xmlOut.Write("<ModelData\r\n");
    xmlOut.Row(FMT_COMPILE("  name=\"{:08x}{:08x}{:08x}{:08x}\"\r\n"),
               entry->U32(ModelEntry::kName), entry->U32(ModelEntry::kName + 4),
               entry->U32(ModelEntry::kName + 8), entry->U32(ModelEntry::kName + 12));
    xmlOut.Row(FMT_COMPILE("  sourceFile=\"{}\"\r\n"), FileNameAttribute(fileName));
    xmlOut.Write("  fileOffset=\"0\"/>\r\n");
    ++m_nModel;
  }
}

}  // namespace morvane
