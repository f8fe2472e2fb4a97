/*
 * Checks how n items are cut into pieces and how the pieces run. PieceOf gives half-open ranges
 * that tile 0..n in order. RunPieces runs each index once and rethrows a piece's exception only
 * after the others finished. PiecesFor keeps small inputs at one piece, and detail::SetMaxPieces
 * caps it.
 */
#include "core/formats/pieces.h"

#include <gtest/gtest.h>

#include <atomic>
#include <numeric>
#include <stdexcept>
#include <thread>
#include <vector>

namespace vektrum {
namespace {

TEST(PiecesTest, RangesCoverEveryItemOnceInOrder) {
    struct Row {
        std::size_t n, pieces;
    };
    // The rows cover zero items, more pieces than items, and a million and one over 8, which does
    // not divide evenly.
    for (const Row r : {Row{0, 1}, Row{1, 3}, Row{10, 3}, Row{10, 10}, Row{1'000'001, 8}}) {
        std::size_t next = 0;
        for (std::size_t k = 0; k < r.pieces; ++k) {
            const PieceRange p = PieceOf(r.n, r.pieces, k);
            EXPECT_EQ(p.first, next) << r.n << "/" << r.pieces << " piece " << k;
            // No piece holds more than one item above the even share: 10 items in 3 pieces give at
            // most 10 / 3 + 1 = 4 each.
            EXPECT_LE(p.last - p.first, r.n / r.pieces + 1);
            next = p.last;
        }
        EXPECT_EQ(next, r.n) << r.n << "/" << r.pieces;
    }
}

TEST(PiecesTest, EveryPieceRunsOnceAndAFailureComesBackAfterAllFinished) {
    std::vector<std::atomic<int>> runs(6);
    RunPieces(runs.size(), [&](std::size_t k) { ++runs[k]; });
    for (const auto& r : runs) EXPECT_EQ(r.load(), 1);

    std::atomic<int> finished{0};
    EXPECT_THROW(RunPieces(4,
                           [&](std::size_t k) {
                               if (k == 2) throw std::runtime_error("piece failed");
                               ++finished;
                           }),
                 std::runtime_error);
    // Three of the four pieces finished before the exception came out, so RunPieces waited for all
    // of them.
    EXPECT_EQ(finished.load(), 3);
}

TEST(PiecesTest, SmallInputsAndTheSwitchStayOnOneThread) {
    EXPECT_EQ(PiecesFor(0), 1u);
    EXPECT_EQ(PiecesFor(1 << 20), 1u);
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    // 2^30 items take one piece per core, but no more than 8.
    EXPECT_EQ(PiecesFor(std::size_t{1} << 30), std::min<std::size_t>(cores, 8));
    detail::SetMaxPieces(1);
    EXPECT_EQ(PiecesFor(std::size_t{1} << 30), 1u);
    // The cap is reset to 0 at the end.
    detail::SetMaxPieces(0);
}

}  // namespace
}  // namespace vektrum
