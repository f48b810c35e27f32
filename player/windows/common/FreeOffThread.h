#pragma once

#include <QtConcurrent/QtConcurrentRun>
#include <memory>
#include <tuple>
#include <type_traits>

namespace wavelux {

// Destroys `spent` on a worker thread. The arrays of a large catalogue hold
// millions of small blocks: given back on the main thread they would hold the
// window, then and again when the allocator next sorts its free blocks.
template <class... Spent> void FreeOffThread(Spent&&... spent) {
    auto held = std::make_shared<std::tuple<std::decay_t<Spent>...>>(std::move(spent)...);
    (void)QtConcurrent::run([held = std::move(held)]() mutable { held.reset(); });
}

} // namespace wavelux
