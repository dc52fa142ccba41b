// How many threads an array call shares its blocks among.
#pragma once

#include <algorithm>
#include <cstddef>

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

}  // namespace kxv::api
