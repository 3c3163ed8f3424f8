#include "models/model_section.h"

#include <cstdio>
#include <string>

#include "driver/damage.h"
#include "driver/driver.h"
#include "driver/handlers.h"
#include "driver/platform.h"

namespace morvane {

HandlerPtr NewModelSection(CRunContext& run, const SectionEntry& entry) {
  return std::make_unique<CModelSection>(run, entry);
}

namespace {

enum class ModelFile { kWritten, kNotCreated, kWriteFailed };

// Creates (or empties) the file and writes the model into it in one piece.
ModelFile WriteModelFile(const std::string& fileName, ByteView model) {
  std::FILE* file = OpenFile(fileName, "wb");
  if (!file) return ModelFile::kNotCreated;
  bool ok = model.empty() || std::fwrite(model.data(), 1, model.size(), file) == model.size();
  if (std::fclose(file) != 0) ok = false;
  return ok ? ModelFile::kWritten : ModelFile::kWriteFailed;
}

}  // namespace

// The subsection opens with `count` ModelEntry rows; each points at the
// model's bytes inside the subsection. Every model goes to its own file,
// named after the document, and is listed as a ModelData element.
void CModelSection::ProcessSubsection(uint32_t, uint32_t count, ByteView data) {
  const std::string stem = OutputStem(m_run.outputName);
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

    const std::string fileName = StrF("%s_%02u.mdl", stem, m_nModel);
    switch (WriteModelFile(fileName, *model)) {
      case ModelFile::kNotCreated:
        console.OutF("Error: unable to open output file %s", fileName);
        return;
      case ModelFile::kWriteFailed:
        console.ErrF("Error: unable to write output file %s", fileName);
        m_run.writeFailed = true;
        ++m_nModel;
        continue;
      case ModelFile::kWritten:
        break;
    }

    xmlOut.WriteString("<ModelData\n");
    xmlOut.Format("  name=\"%.8x%.8x%.8x%.8x\"\n", entry->U32(ModelEntry::kName),
                  entry->U32(ModelEntry::kName + 4), entry->U32(ModelEntry::kName + 8),
                  entry->U32(ModelEntry::kName + 12));
    xmlOut.Format("  sourceFile=\"%s\"\n", FileNameAttribute(fileName));
    xmlOut.WriteString("  fileOffset=\"0\"/>\n");
    ++m_nModel;
  }
}

}  // namespace morvane
