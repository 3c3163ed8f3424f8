// The most a run may write, in proportion to its input.
//
// A scenery file can point many records at the same stored data (one name
// text for every airport, one outline for every apron), so that a small file
// would write gigabytes. Every output of a run (the document, its model
// files and pictures) charges its bytes to one budget before writing them;
// once the bytes would pass the limit the budget is spent for good, the
// writers stop, and the run ends with kOutputBudgetMessage and no file in
// place. Pieces formatted on other threads charge the same budget, so it
// may be charged from several threads at once.
#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>

namespace morvane {

inline constexpr std::string_view kOutputBudgetMessage =
    "Error: the output would exceed 256 times the size of the input: the file repeats its data";

class COutputBudget {
 public:
  static constexpr uint64_t kFactor = 256;
  static constexpr uint64_t kSlack = uint64_t{64} << 20;

  // The limit for `inputBytes` of input: kFactor times as much plus kSlack,
  // unless a test has set other figures.
  explicit COutputBudget(uint64_t inputBytes);
  COutputBudget(const COutputBudget&) = delete;
  COutputBudget& operator=(const COutputBudget&) = delete;

  // Takes `bytes` from the budget; false, and nothing taken, when they
  // would pass the limit or the budget is spent already.
  bool Charge(uint64_t bytes) {
    if (spent_.load(std::memory_order_relaxed)) return false;
    uint64_t used = used_.fetch_add(bytes, std::memory_order_relaxed) + bytes;
    if (used <= limit_ && used >= bytes) return true;
    used_.fetch_sub(bytes, std::memory_order_relaxed);
    spent_.store(true, std::memory_order_relaxed);
    return false;
  }
  // Gives back bytes charged for text that is thrown away or charged again
  // where it is finally written.
  void Refund(uint64_t bytes) { used_.fetch_sub(bytes, std::memory_order_relaxed); }
  // True once a charge failed: the run is to stop.
  bool Spent() const { return spent_.load(std::memory_order_relaxed); }
  uint64_t Limit() const { return limit_; }

  // For tests: the limit becomes factor times the input plus slack, for
  // budgets made from now on; (0, 0) restores the usual figures. Set it
  // while no run is going on.
  static void SetLimitForTests(uint64_t factor, uint64_t slack);

 private:
  uint64_t limit_;
  std::atomic<uint64_t> used_{0};
  std::atomic<bool> spent_{false};
};

}  // namespace morvane
