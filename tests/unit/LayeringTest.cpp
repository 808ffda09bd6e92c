// The folders of src/ are layers: a file includes headers of its own folder and of layers below
// it only, features never include each other, and each folder's library links exactly the
// layers its files include.
#include "support/FileText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The one table of directions: a folder may include a folder of a lower level. The features
// share a level, so none of them reaches another.
const std::map<std::string, int>& levels() {
    static const std::map<std::string, int> table = {
        {"core", 0},     {"platform", 1}, {"net", 2},     {"templates", 3}, {"resources", 3},
        {"window", 4},   {"shell", 5},    {"session", 6}, {"messaging", 6}, {"account", 6},
        {"branding", 6}, {"idle", 6},     {"upgrade", 6}, {"app", 7},
    };
    return table;
}

// Layers whose files and libraries use no Qt.
const std::set<std::string> qtFree = {"core", "platform", "net", "templates"};

const fs::path sourceRoot = fs::path(PELMIX_SOURCE_DIR) / "src";

struct Include {
    std::string header; // as written, e.g. "core/String.h" or <QWidget>
    bool quoted;
};

std::vector<Include> includesOf(const fs::path& file) {
    std::vector<Include> found;
    std::istringstream lines(fileText(file.string()));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string hash, rest;
        words >> hash;
        if (hash == "#include")
            words >> rest;
        else if (hash == "#")
            words >> hash >> rest;
        else
            continue;
        if (rest.size() < 2 || (rest[0] != '"' && rest[0] != '<'))
            continue;
        const auto close = rest.find_first_of(">\"", 1);
        found.push_back({rest.substr(1, close - 1), rest[0] == '"'});
    }
    return found;
}

// The layer a quoted include belongs to; the dialog templates are a library of their own
// inside resources/.
std::string layerOf(const std::string& header) {
    if (header == "resources/DialogTemplate.h")
        return "templates";
    const auto slash = header.find('/');
    return slash == std::string::npos ? std::string() : header.substr(0, slash);
}

std::vector<fs::path> sourceFolders() {
    std::vector<fs::path> folders;
    for (const auto& entry : fs::directory_iterator(sourceRoot))
        if (entry.is_directory())
            folders.push_back(entry.path());
    return folders;
}

// The layers a folder's files include, besides itself.
std::set<std::string> includedLayers(const fs::path& folder) {
    const std::string own = folder.filename().string();
    std::set<std::string> layers;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string ext = entry.path().extension().string();
        if (ext != ".h" && ext != ".cpp")
            continue;
        for (const Include& include : includesOf(entry.path())) {
            if (!include.quoted)
                continue;
            const std::string layer = layerOf(include.header);
            if (layer != own)
                layers.insert(layer);
        }
    }
    return layers;
}

// The LAYERS list of the folder's pelmix_layer() call.
std::optional<std::set<std::string>> linkedLayers(const fs::path& folder) {
    const std::string cmake = fileText((folder / "CMakeLists.txt").string());
    const auto start = cmake.find("pelmix_layer(");
    if (start == std::string::npos)
        return std::nullopt;
    const auto open = start + std::string("pelmix_layer(").size();
    std::istringstream words(cmake.substr(open, cmake.find(')', open) - open));
    std::string name;
    if (!(words >> name) || name != folder.filename().string())
        return std::nullopt;
    std::set<std::string> layers;
    bool inLayers = false;
    for (std::string word; words >> word;) {
        if (word == "LAYERS" || word == "PACKAGES" || word == "PRIVATE_PACKAGES")
            inLayers = word == "LAYERS";
        else if (inLayers)
            layers.insert(word);
    }
    return layers;
}

TEST(Layering, EveryFolderIsALayerOfTheTable) {
    for (const fs::path& folder : sourceFolders())
        EXPECT_TRUE(levels().contains(folder.filename().string()))
            << folder.filename() << " is not in the table of layers";
}

TEST(Layering, FilesIncludeOnlyTheirOwnFolderAndLowerLayers) {
    for (const fs::path& folder : sourceFolders()) {
        const std::string own = folder.filename().string();
        if (!levels().contains(own))
            continue;
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string ext = entry.path().extension().string();
            if (ext != ".h" && ext != ".cpp")
                continue;
            for (const Include& include : includesOf(entry.path())) {
                const std::string file = fs::relative(entry.path(), sourceRoot).string();
                if (!include.quoted) {
                    EXPECT_FALSE(qtFree.contains(own) && include.header.starts_with("Q"))
                        << file << " is in a Qt-free layer and includes <" << include.header << ">";
                    continue;
                }
                const std::string layer = layerOf(include.header);
                if (layer == own)
                    continue;
                const auto level = levels().find(layer);
                EXPECT_TRUE(level != levels().end() && level->second < levels().at(own))
                    << file << " includes \"" << include.header << "\", which is not below " << own;
            }
        }
    }
}

TEST(Layering, EachLibraryLinksExactlyTheLayersItsFilesInclude) {
    for (const fs::path& folder : sourceFolders()) {
        const std::string own = folder.filename().string();
        const auto linked = linkedLayers(folder);
        ASSERT_TRUE(linked) << own << "/CMakeLists.txt has no pelmix_layer(" << own << " ...)";
        EXPECT_EQ(*linked, includedLayers(folder)) << "the layers pelmix_" << own << " links";
    }
}

} // namespace
