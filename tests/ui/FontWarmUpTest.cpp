#include "window/FontWarmUp.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

// What fontconfig picks for a request, with every property of the pick (file, size, hinting,
// antialiasing, ...), as one line.
std::string match(FcConfig* config, const char* request) {
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(request));
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* found = FcFontMatch(config, pattern, &result);
    std::string text = "no match";
    if (found) {
        FcChar8* name = FcNameUnparse(found);
        text = reinterpret_cast<const char*>(name);
        FcStrFree(name);
        FcPatternDestroy(found);
    }
    FcPatternDestroy(pattern);
    return text;
}

// The files fontconfig falls back on for a request, best first: where Qt looks for glyphs the
// face has not.
std::string fallbacks(FcConfig* config, const char* request) {
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(request));
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcFontSet* sorted = FcFontSort(config, pattern, FcFalse, nullptr, &result);
    std::string files;
    for (int i = 0; sorted && i < sorted->nfont; ++i) {
        FcChar8* file = nullptr;
        if (FcPatternGetString(sorted->fonts[i], FC_FILE, 0, &file) == FcResultMatch)
            files += std::string(reinterpret_cast<const char*>(file)) + "\n";
    }
    if (sorted)
        FcFontSetDestroy(sorted);
    FcPatternDestroy(pattern);
    return files;
}

int fontCount(FcConfig* config) {
    const FcFontSet* fonts = FcConfigGetFonts(config, FcSetSystem);
    return fonts ? fonts->nfont : 0;
}

// What the probe prints for a start that loads its fonts as mode says.
std::string probe(const char* mode) {
    const std::string command = std::string(FONT_START_PROBE_PATH) + " " + mode;
    std::unique_ptr<FILE, int (*)(FILE*)> output(popen(command.c_str(), "r"), pclose);
    std::string text;
    char chunk[4096];
    while (output && std::fgets(chunk, sizeof chunk, output.get()))
        text += chunk;
    return text;
}

} // namespace

TEST(FontWarmUpTest, TheConfigurationItLoadsPicksTheFacesFontconfigsOwnStartPicks) {
    FcConfig* own = FcInitLoadConfigAndFonts();
    FcConfig* loaded = loadFontConfiguration();
    ASSERT_TRUE(own && loaded);
    EXPECT_GT(fontCount(loaded), 0);
    EXPECT_EQ(fontCount(loaded), fontCount(own));
    // The program's faces, the desktop's generic ones, faces named by other programs that the
    // configuration maps to installed ones, and languages that pick a face of their own.
    for (const char* request :
         {"Liberation Sans:bold:pixelsize=14", "Noto Sans CJK SC:pixelsize=16", "sans-serif",
          "serif:italic", "monospace:pixelsize=12", "Sans Serif:pixelsize=12", "Arial:bold",
          "Helvetica", "Times New Roman", "Courier New", "DejaVu Sans:pixelsize=9",
          "A Face Nobody Has", ":lang=ja", ":lang=ko", ":lang=ar", ":lang=fa", ":lang=he"}) {
        EXPECT_EQ(match(loaded, request), match(own, request)) << request;
    }
    for (const char* request : {"Liberation Sans:bold", "sans-serif:lang=zh-cn", "monospace"})
        EXPECT_EQ(fallbacks(loaded, request), fallbacks(own, request)) << request;
    FcConfigDestroy(loaded);
    FcConfigDestroy(own);
}

TEST(FontWarmUpTest, AStartHasTheSameFontsWhenTheWarmUpIsLateOrLeavesQtItsDatabase) {
    const std::string plain = probe("plain");
    ASSERT_NE(plain.find("16 bold: Liberation Sans"), std::string::npos) << plain;
    for (const char* mode : {"warm-up", "warm-up-unused"})
        EXPECT_EQ(probe(mode), plain) << mode;
}
