/*
 * Ties the input bytes, document output, console and output name together for one run.
 */
#include "driver/run_context.h"

namespace morvane {

CRunContext::CRunContext(ByteView file, CXmlOutput& out, CConsole& con, std::string outputFileName)
    : fileData(file), xmlOut(out), console(con), outputName(std::move(outputFileName)) {}

CRunContext::~CRunContext() = default;

}  // namespace morvane
