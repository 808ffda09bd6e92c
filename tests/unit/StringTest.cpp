#include "core/String.h"

#include <gtest/gtest.h>

TEST(String, FindBounds) {
    String abc("abc");
    EXPECT_EQ(abc.find("x"), -1);
    EXPECT_EQ(abc.findChar('a', 3), -1);
    EXPECT_EQ(abc.find("a", 3), -1);
    EXPECT_EQ(abc.find("", 3), 3);
    EXPECT_EQ(abc.find("a", 4), -1);
}
