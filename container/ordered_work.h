// Work done on several threads and finished in order.
//
// A section whose subsections do not depend on one another is formatted
// piece by piece on the threads of a pool, each piece into memory of its
// own, while the calling thread hands the finished pieces on to the
// document in the order of the file. The pieces ahead of the next one to
// be handed on are bounded, so that the memory held stays small whatever
// the size of the section.
#pragma once

#include <cstddef>
#include <functional>

#include "threads/thread_pool.h"

namespace morvane {

// Calls work(i) for every i below `count`, on the pool's threads and on the
// calling thread, and finish(i) on the calling thread in the order of i,
// each after its work(i). work(i) is started only while it is fewer than
// `ahead` places after the next piece to be finished. work must not throw;
// when finish throws, the work still running is waited for and the rest is
// not started.
void RunInOrder(CThreadPool& pool, size_t count, size_t ahead,
                const std::function<void(size_t)>& work, const std::function<void(size_t)>& finish);

}  // namespace morvane
