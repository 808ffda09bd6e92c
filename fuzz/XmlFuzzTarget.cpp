// Parses arbitrary bytes and walks the result the way answer handlers do.

#include "core/XmlNode.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    String text(std::string_view(reinterpret_cast<const char*>(data), size));
    XmlNode root;
    // The result is not checked, so the lookups and the copy below also run on whatever a refused
    // input leaves in root.
    root.parse(text);
    root.find("Response");
    root.find(nullptr, "?*");
    for (const XmlNode* node : root.findAll("*", "*", "mdt")) {
        node->childText("msisdn");
        node->findAncestor("*");
    }
    XmlNode copy;
    copy.copyFrom(root);
    copy.childText("rc");
    XmlNode* first = copy.children().first();
    // Deleted only after detach succeeds; a node still in the tree stays the tree's to free.
    if (first && copy.detach(first))
        delete first;
    return 0;
}
