// How many threads an array call shares its blocks among.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <thread>
#include <vector>

namespace kxv::api {

// As many as the caller asks for and there are blocks to share, counting the
// caller's own. A build without threads (WebAssembly without shared memory)
// runs every block on the caller's thread: each result is computed alone,
// so the results are the same whatever the count.
inline std::size_t threads_to_use(int threads, std::size_t blocks) {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    (void)threads;
    (void)blocks;
    return 1;
#else
    return std::min<std::size_t>(static_cast<std::size_t>(threads), blocks);
#endif
}

// Runs run(b) for every block b from 0 to blocks - 1, each block to the next
// thread free for it (blocks near a limit take many more steps than the
// others), on threads_to_use(threads, blocks) threads, the caller's among
// them; true when any run returned true. Where no more threads are to be
// had, those started and the caller's share the blocks.
template <class Run>
bool share_blocks(int threads, std::size_t blocks, const Run& run) {
    const std::size_t wanted = threads_to_use(threads, blocks);
    std::atomic<std::size_t> next{0};
    std::atomic<bool> any{false};
    const auto work = [&]() {
        for (std::size_t b; (b = next.fetch_add(1)) < blocks;)
            if (run(b)) any = true;
    };
    std::vector<std::thread> workers;
    try {
        workers.reserve(wanted - 1);
        for (std::size_t w = 1; w < wanted; ++w) workers.emplace_back(work);
    } catch (const std::exception&) {
    }
    work();
    for (std::thread& w : workers) w.join();
    return any;
}

}  // namespace kxv::api
