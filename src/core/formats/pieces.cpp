/*
 * Splits a pass into contiguous pieces run at the same time: PiecesFor picks the count, PieceOf
 * gives each piece its index range, and RunPieces calls the work once per piece; the cap from
 * SetMaxPieces is read on every PiecesFor call.
 */
#include "core/formats/pieces.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace vektrum::inline core::inline formats {
namespace {

constexpr std::size_t kMinPieceBytes = std::size_t{4} << 20;
constexpr std::size_t kMostPieces = 8;
std::atomic<std::size_t> g_maxPieces{0};

}  // namespace

std::size_t PiecesFor(std::size_t bytes) {
    const std::size_t cores = std::max<std::size_t>(1, std::thread::hardware_concurrency());
    // Example: 20 MB on 16 cores gives min(16, 8, 5) = 5; 3 MB gives 1, since 3 MB / 4 MB is 0.
    std::size_t n = std::min({cores, kMostPieces, std::max<std::size_t>(1, bytes / kMinPieceBytes)});
    if (const std::size_t cap = g_maxPieces.load(std::memory_order_relaxed); cap != 0) n = std::min(n, cap);
    return n;
}

void RunPieces(std::size_t pieces, const std::function<void(std::size_t)>& work) {
    if (pieces == 0) return;
    std::exception_ptr failure;
    std::mutex failureLock;
    auto guarded = [&](std::size_t k) {
        try {
            work(k);
        } catch (...) {
            const std::lock_guard<std::mutex> lock(failureLock);
            if (!failure) failure = std::current_exception();
        }
    };
    std::vector<std::thread> threads;
    std::vector<std::size_t> unstarted;
    threads.reserve(pieces - 1);
    // A piece whose thread throws system_error on start runs later on the calling thread, after
    // piece 0.
    for (std::size_t k = 1; k < pieces; ++k) {
        try {
            threads.emplace_back(guarded, k);
        } catch (const std::system_error&) {
            unstarted.push_back(k);
        }
    }
    guarded(0);
    for (const std::size_t k : unstarted) guarded(k);
    // Every thread is joined before the rethrow, so none outlives the locals it captures by
    // reference.
    for (std::thread& t : threads) t.join();
    if (failure) std::rethrow_exception(failure);
}

PieceRange PieceOf(std::size_t n, std::size_t pieces, std::size_t k) {
    if (pieces == 0) return {};
    const std::size_t base = n / pieces, extra = n % pieces;
    // The first `extra` pieces get one item more: n = 10, pieces = 3 gives [0,4), [4,7), [7,10).
    const std::size_t first = k * base + std::min(k, extra);
    return {first, first + base + (k < extra ? 1 : 0)};
}

namespace detail {
void SetMaxPieces(std::size_t n) { g_maxPieces.store(n, std::memory_order_relaxed); }
}  // namespace detail

}  // namespace vektrum::inline core::inline formats
