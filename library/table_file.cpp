/*
 * Writes a table through an output file made by a set: either a private set, which Commit puts in
 * place, or a caller's, which Close leaves for the caller to commit. Open comes first, then the
 * writes, then the Commit or Close that matches that Open.
 */
#include "library/table_file.h"

#include <fmt/format.h>

namespace morvane {

CTableFile::~CTableFile() { Abandon(); }

std::string CTableFile::Open(const std::string& path, std::string_view header, bool force) {
  Abandon();
  files_ = std::make_unique<COutputFiles>(force);
  path_ = path;
  std::string reason;
  file_ = files_->Create(path, OutputKind::kTable, reason, header);
  if (!file_) return fmt::format("Error: unable to open output file {}: {}", path, reason);
  return {};
}

std::string CTableFile::Open(const std::string& path, std::string_view header, COutputFiles& set) {
  // Drops a private set left by an earlier Open, so files_ is null while the table belongs to the
  // caller's set.
  Abandon();
  path_ = path;
  std::string reason;
  file_ = set.Create(path, OutputKind::kTable, reason, header);
  if (!file_) return fmt::format("Error: unable to open output file {}: {}", path, reason);
  return {};
}

std::string CTableFile::Close() {
  bool ok = file_ && file_->Close();
  file_ = nullptr;
  return ok ? std::string() : fmt::format("Error: unable to write output file {}", path_);
}

bool CTableFile::Write(std::string_view piece) {
  // Charged before the write, so a refused piece never reaches the file.
  if (budget_ && !budget_->Charge(piece.size())) return false;
  return file_ && file_->Write(piece.data(), piece.size());
}

std::string CTableFile::Commit() {
  std::string error;
  // Needs the private set. A failed close skips the set's commit and leaves the error empty, which
  // selects the general line below.
  bool ok = file_ && file_->Close() && files_->Commit(error);
  file_ = nullptr;
  if (ok) return {};
  files_.reset();
  return error.empty() ? fmt::format("Error: unable to write output file {}", path_) : error;
}

void CTableFile::Abandon() {
  file_ = nullptr;
  files_.reset();
}

std::string WriteTableFile(const std::string& path, std::string_view header,
                           const std::function<void(CTableFile&)>& rows, bool force) {
  CTableFile file;
  if (std::string error = file.Open(path, header, force); !error.empty()) return error;
  if (file.Write(header)) rows(file);
  return file.Commit();
}

std::string WriteTableFile(const std::string& path, std::string_view header,
                           const std::function<void(CTableFile&)>& rows, COutputFiles& set,
                           COutputBudget* budget) {
  CTableFile file;
  if (std::string error = file.Open(path, header, set); !error.empty()) return error;
  // Set before the header is written, so its bytes are charged too.
  file.ChargeTo(budget);
  if (file.Write(header)) rows(file);
  return file.Close();
}

}  // namespace morvane
