/*
 * Defines the context members that need CThreadPool and COutputBudget as complete types, the
 * destructor included.
 */
#include "container/run_context.h"

#include "container/ordered_work.h"
#include "output/output_budget.h"
#include "threads/thread_pool.h"

namespace morvane {

CRunContext::CRunContext(ByteView file, CXmlOutput& out, CConsole& con, std::string outputFileName)
    : fileData(file), xmlOut(out), console(con), outputName(std::move(outputFileName)) {}

CRunContext::~CRunContext() = default;

CThreadPool& CRunContext::Pool() {
  // With threads at 4 the pool gets 3, since the calling thread works too; the test keeps 0 from
  // wrapping around.
  if (!pool_) pool_ = std::make_unique<CThreadPool>(threads > 1 ? threads - 1 : 0);
  return *pool_;
}

bool CRunContext::OutputSpent() const { return budget && budget->Spent(); }

}  // namespace morvane
