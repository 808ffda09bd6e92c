#include "platform/ProgramFiles.h"
#include "support/FileText.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class ProgramFilesTest : public testing::Test {
protected:
    ProgramFilesTest() {
        std::string pattern = std::filesystem::temp_directory_path() / "pelmix-files-XXXXXX";
        // mkdtemp fills in the pattern and returns a pointer into it; the member takes a copy
        // before the local buffer goes away.
        folder_ = mkdtemp(pattern.data());
    }
    ~ProgramFilesTest() override { std::filesystem::remove_all(folder_); }

    std::string path(const std::string& name) const { return folder_ + "/" + name; }
    std::size_t entries() const {
        return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder_),
                                                      std::filesystem::directory_iterator()));
    }

    std::string folder_;
};

} // namespace

// Dots matter when they are the whole name, so "a..b" passes, and percent signs are not decoded.
// The name with a null byte needs its explicit length of 3, or it would end after "a" and count as
// plain.
TEST_F(ProgramFilesTest, APlainFileNameStaysInItsFolder) {
    for (const char* name : {"zupfollow.so", "zup", "a..b", ".hidden", "%2e%2e"})
        EXPECT_TRUE(isPlainFileName(name)) << name;
    for (std::string_view name :
         {std::string_view(""), std::string_view("."), std::string_view(".."),
          std::string_view("../pelmix"), std::string_view("sub/zupfollow.so"),
          std::string_view("/etc"), std::string_view("a\0b", 3)})
        EXPECT_FALSE(isPlainFileName(name)) << name;
}

TEST_F(ProgramFilesTest, ANewFileReplacesTheOldOneWholeWithItsMode) {
    const std::string target = path("zupfollow.so");
    std::ofstream(target) << "old library";
    chmod(target.c_str(), 0600);
    ASSERT_EQ(putFileInPlace(target, std::string("new\0library", 11), 0644), 0);
    EXPECT_EQ(fileText(target), std::string("new\0library", 11));
    EXPECT_EQ(fileMode(target), 0644);
    ASSERT_EQ(putFileInPlace(path("zup"), "program", 0755), 0);
    EXPECT_EQ(fileMode(path("zup")), 0755);
    EXPECT_EQ(entries(), 2u) << "no temporary file is left";
}

TEST_F(ProgramFilesTest, AFailedPutLeavesTheFolderAsItWas) {
    // A folder where the file should go: the rename fails after the write.
    std::filesystem::create_directory(path("zup"));
    std::ofstream(path("zup") + "/inside") << "x";
    EXPECT_NE(putFileInPlace(path("zup"), "program", 0755), 0);
    EXPECT_EQ(entries(), 1u);
    EXPECT_EQ(fileText(path("zup") + "/inside"), "x");
    EXPECT_EQ(putFileInPlace(path("missing/zup"), "program", 0755), ENOENT);
}

TEST_F(ProgramFilesTest, StartsAProgramWithItsArguments) {
    const std::string out = path("out");
    ASSERT_TRUE(startProgram("/bin/sh",
                             {"-c", "printf '%s|' \"$@\" > " + out, "sh", "<prm>", "two words"}));
    // The shell runs on its own.
    EXPECT_TRUE(waitUntil([&] { return fileText(out) == "<prm>|two words|"; },
                          "the started shell to write its arguments"))
        << fileText(out);
    EXPECT_FALSE(startProgram(path("not-there"), {}));
}
