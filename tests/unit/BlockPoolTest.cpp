#include "core/BlockPool.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

namespace {

std::vector<void*> allocated(BlockPool& pool, int count) {
    std::vector<void*> blocks;
    for (int i = 0; i < count; ++i)
        blocks.push_back(pool.allocate());
    return blocks;
}

std::set<void*> asSet(const std::vector<void*>& blocks) {
    return {blocks.begin(), blocks.end()};
}

} // namespace

TEST(BlockPool, HandsOutDistinctBlocksAndReusesReleasedOnes) {
    BlockDepot depot(40, 8);
    BlockPool pool(depot);
    std::vector<void*> blocks = allocated(pool, 20); // more than one slab
    EXPECT_EQ(asSet(blocks).size(), blocks.size());
    for (void* b : blocks)
        static_cast<char*>(b)[39] = 'x'; // the whole block is usable
    pool.release(blocks[3]);
    EXPECT_EQ(pool.allocate(), blocks[3]);
    for (void* b : blocks)
        pool.release(b);
}

TEST(BlockPool, BlockReleasedOnAnotherThreadJoinsThatThreadsPool) {
    BlockDepot depot(64);
    BlockPool mine(depot);
    void* block = mine.allocate();
    std::thread other([&depot, block] {
        BlockPool theirs(depot);
        theirs.release(block);
        EXPECT_EQ(theirs.allocate(), block);
        theirs.release(block);
    });
    other.join();
    mine.release(block);
}

// A tree built on one thread and freed on another: what the second thread's pool holds beyond its
// needs, and all that a pool held when its thread ended, goes to the next thread that needs blocks.
TEST(BlockPool, BlocksFreedElsewhereOrLeftByAnEndedThreadAreUsedAgain) {
    BlockDepot depot(64, 8);
    std::vector<void*> built;
    std::thread builder([&] {
        BlockPool pool(depot);
        built = allocated(pool, 32);
    });
    builder.join();
    {
        BlockPool keeper(depot);
        for (void* b : built)
            keeper.release(b);
        // keeper holds some of them, the depot the rest
        std::vector<void*> next;
        std::thread reader([&] {
            BlockPool pool(depot);
            next = allocated(pool, 16);
        });
        reader.join();
        for (void* b : next)
            EXPECT_TRUE(asSet(built).count(b)) << "a new slab instead of the freed blocks";
    }
    // keeper ended: its blocks are in the depot as well; none of these come from a new slab
    std::thread last([&] {
        BlockPool pool(depot);
        std::set<void*> taken = asSet(allocated(pool, 16));
        for (void* b : taken)
            EXPECT_TRUE(asSet(built).count(b)) << "a new slab instead of the kept blocks";
    });
    last.join();
}
