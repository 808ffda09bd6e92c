#pragma once

#include "core/XmlNode.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// The tree the program's reader builds from a service answer; the test fails on text it cannot
// read.
inline std::unique_ptr<XmlNode> tree(const std::string& text) {
    auto root = std::make_unique<XmlNode>();
    String body(text);
    EXPECT_TRUE(root->parse(body)) << text;
    return root;
}
