/*
 * Fixes each budget's byte limit at construction, from the input size and figures that tests can
 * override process-wide.
 */
#include "output/output_budget.h"

#include <limits>

namespace morvane {

namespace {

std::atomic<uint64_t> testFactor{0};
std::atomic<uint64_t> testSlack{0};

// a * b + c, or the largest value when it does not fit.
uint64_t SaturatingLimit(uint64_t a, uint64_t b, uint64_t c) {
  constexpr uint64_t kMost = std::numeric_limits<uint64_t>::max();
  // Dividing keeps the check itself from overflowing; b may be 0.
  if (b != 0 && a > (kMost - c) / b) return kMost;
  return a * b + c;
}

}  // namespace

COutputBudget::COutputBudget(uint64_t inputBytes) {
  uint64_t factor = testFactor.load();
  uint64_t slack = testSlack.load();
  // Only a pair of zeros means unset: (0, 100) limits any input to 100 bytes.
  if (factor == 0 && slack == 0) {
    factor = kFactor;
    slack = kSlack;
  }
  limit_ = SaturatingLimit(inputBytes, factor, slack);
}

void COutputBudget::SetLimitForTests(uint64_t factor, uint64_t slack) {
  testFactor.store(factor);
  testSlack.store(slack);
}

}  // namespace morvane
