#include "core/NodeName.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

TEST(NodeName, KeepsItsTextThroughCopiesAndMoves) {
    const std::string longName(200, 'n'); // past the length that is shared
    for (const std::string& text : {std::string(), std::string("Message"), longName}) {
        NodeName name(text);
        NodeName copy(name);
        NodeName moved(std::move(copy));
        NodeName assigned;
        assigned = moved;
        EXPECT_EQ(name.str().str(), text);
        EXPECT_EQ(moved.str().str(), text);
        EXPECT_EQ(assigned.str().str(), text);
        EXPECT_TRUE(copy.str().isEmpty()); // a moved-from name is the empty name
    }
}

TEST(NodeName, RepeatedNamesShareOneTextAcrossThreads) {
    const NodeName here("msisdnName");
    const String* there = nullptr;
    std::thread other([&there] { there = &NodeName("msisdnName").str(); });
    other.join();
    EXPECT_EQ(there, &here.str());
}

TEST(NodeName, EndlessNewNamesStayWhole) {
    // More names than the shared table holds: the later ones are copies of their own.
    std::vector<NodeName> names;
    for (int i = 0; i < 10000; ++i)
        names.emplace_back("n" + std::to_string(i));
    for (int i = 0; i < 10000; ++i)
        ASSERT_EQ(names[i].str().str(), "n" + std::to_string(i));
    const NodeName copy(names.back());
    EXPECT_NE(&copy.str(), &names.back().str());
    EXPECT_EQ(copy.str(), names.back().str());
}
