// A pass over a large program cut into a few contiguous pieces that run at the same time, one
// thread each. Small inputs and one-core machines stay on the calling thread.
#pragma once

#include <cstddef>
#include <functional>

namespace vektrum::inline core::inline formats {

// How many pieces a pass over `bytes` bytes is worth: 1 below 4 MB, otherwise one per core
// (at most 8) and at least 4 MB each.
std::size_t PiecesFor(std::size_t bytes);

// Runs work(k) for every k in [0, pieces): piece 0 on the calling thread, the others on
// threads of their own, and returns when all are done. The first exception a piece throws is
// rethrown here once every piece has finished; a thread that cannot be started runs its piece
// on the calling thread.
void RunPieces(std::size_t pieces, const std::function<void(std::size_t)>& work);

// The first and one-past-last index of piece k when n items are cut into `pieces` nearly equal
// contiguous pieces.
struct PieceRange {
    std::size_t first = 0, last = 0;
};
PieceRange PieceOf(std::size_t n, std::size_t pieces, std::size_t k);

namespace detail {
// For tests and benchmarks: at most `n` pieces from PiecesFor (1 keeps every pass on one
// thread); 0 restores the default.
void SetMaxPieces(std::size_t n);
}  // namespace detail

}  // namespace vektrum::inline core::inline formats
