/*
 * Checks that a block pool hands out distinct blocks, gives a released block out again next, and
 * takes in a block that came from another thread's pool.
 */
#include "core/BlockPool.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

TEST(BlockPool, HandsOutDistinctBlocksAndReusesReleasedOnes) {
    BlockPool pool(40, 8);
    std::vector<void*> blocks;
    for (int i = 0; i < 20; ++i) // more than one slab
        blocks.push_back(pool.allocate());
    EXPECT_EQ(std::set<void*>(blocks.begin(), blocks.end()).size(), blocks.size());
    for (void* b : blocks)
        static_cast<char*>(b)[39] = 'x'; // the whole block is usable
    // The released block is the next one handed out, so the vector still holds twenty different
    // pointers and the last loop releases none of them twice.
    pool.release(blocks[3]);
    EXPECT_EQ(pool.allocate(), blocks[3]);
    for (void* b : blocks)
        pool.release(b);
}

TEST(BlockPool, BlockReleasedOnAnotherThreadJoinsThatThreadsPool) {
    BlockPool mine(64);
    void* block = mine.allocate();
    std::thread other([block] {
        BlockPool theirs(64);
        theirs.release(block);
        EXPECT_EQ(theirs.allocate(), block);
        theirs.release(block);
    });
    other.join();
}
