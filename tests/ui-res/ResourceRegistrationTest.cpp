// A program that links the resources but never calls their lookup still finds them: window code
// may open ":/gif/132.gif" and the like directly.
#include <QFile>

#include <gtest/gtest.h>

TEST(ResourceRegistration, ResourcesAreThereWithoutTheLookup) {
    EXPECT_TRUE(QFile::exists(":/gif/132.gif"));
    EXPECT_TRUE(QFile::exists(":/bmp/142.bmp"));
    EXPECT_TRUE(QFile::exists(":/icon/150.ico"));
    EXPECT_TRUE(QFile::exists(":/wave/153.wav"));
}
