/*
 * These tests check that each asset compiled into the program matches its source file byte for
 * byte. They also check that the icon PNG decodes to a 256×256 opaque image with the expected
 * colours, and that the welcome and legal texts keep their line and paragraph layout. file_bytes
 * reads each reference file from disk for the comparison.
 */
#include <gtest/gtest.h>

#include <stb_image.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/text.h"
#include "main/embedded_assets.h"

namespace orlune::assets {
namespace {

// Reads the whole file in binary mode. A missing file yields an empty vector, which the caller
// rejects before comparing.
std::vector<unsigned char> file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(EmbeddedAssets, EachOneIsItsSourceFileByteForByte) {
    const std::string root = ORLUNE_SOURCE_DIR;
    struct Case {
        std::span<const unsigned char> bytes;
        std::string path;
    };
    // Views a text asset's characters as unsigned bytes, without copying, so that they compare
    // directly with the file bytes.
    const auto text_bytes = [](std::string_view t) {
        return std::span(reinterpret_cast<const unsigned char*>(t.data()), t.size());
    };
    // The font paths come from build macros, while the other files are found under
    // ORLUNE_SOURCE_DIR.
    const Case cases[] = {
        {dejavu_sans_mono(), ORLUNE_DEJAVU_DIR "/DejaVuSansMono.ttf"},
        {dejavu_sans(), ORLUNE_DEJAVU_DIR "/DejaVuSans.ttf"},
        {symbola(), ORLUNE_SYMBOLA_FONT},
        {rpg_awesome(), root + "/assets/rpg-awesome.ttf"},
        {icon_png(), root + "/assets/orlune-icon.png"},
        {text_bytes(introduction_text()), root + "/assets/introduction.txt"},
        {text_bytes(legal_text()), root + "/assets/mentions-legales.txt"},
    };
    for (const auto& c : cases) {
        const auto expected = file_bytes(c.path);
        // Stops the test here, because an empty embedding would otherwise "match" a file that
        // failed to load.
        ASSERT_FALSE(expected.empty()) << c.path;
        EXPECT_TRUE(std::ranges::equal(c.bytes, expected)) << c.path;
    }
    // Pins the font's exact size on top of the content comparison.
    EXPECT_EQ(rpg_awesome().size(), 148988u);
}

TEST(EmbeddedAssets, IconIsAnOpaqueGreenLetterOnTheDarkBackground) {
    int w = 0, h = 0, channels = 0;
    const auto png = icon_png();
    // Asking for four channels forces RGBA output. channels still reports the file's own count,
    // which is expected to be 4.
    unsigned char* pixels =
        stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &w, &h, &channels, 4);
    ASSERT_NE(pixels, nullptr);
    ASSERT_EQ(w, 256);
    ASSERT_EQ(h, 256);
    EXPECT_EQ(channels, 4);
    const auto at = [&](int x, int y) {
        // The byte offset is (y × w + x) × 4. For example, (56, 128) gives (128 × 256 + 56) × 4 =
        // 131296.
        const unsigned char* p = pixels + (y * w + x) * 4;
        return std::vector<int>{p[0], p[1], p[2], p[3]};
    };
    bool opaque = true;
    // Alpha is the fourth byte of each pixel, so this checks every pixel.
    for (int i = 0; i < w * h; ++i) opaque = opaque && pixels[i * 4 + 3] == 255;
    EXPECT_TRUE(opaque);
    const std::vector<int> background{26, 26, 26, 255}, accent{63, 208, 160, 255};
    EXPECT_EQ(at(0, 0), background);
    EXPECT_EQ(at(128, 128), background) << "the letter is hollow";
    EXPECT_EQ(at(56, 128), accent) << "left stroke";
    EXPECT_EQ(at(200, 128), accent) << "right stroke";
    EXPECT_EQ(at(128, 36), accent) << "top stroke";
    EXPECT_EQ(at(128, 220), accent) << "bottom stroke";
    stbi_image_free(pixels);
}

TEST(EmbeddedAssets, WelcomeTextsHaveTheirParagraphShape) {
    // Checks UTF-8 validity and the line count, then returns the 1-based numbers of the empty
    // lines.
    const auto empty_lines = [](std::string_view text, std::size_t expected_lines) {
        EXPECT_TRUE(is_valid_utf8(text));
        const auto lines = split_lines(text);
        EXPECT_EQ(lines.size(), expected_lines);
        std::vector<std::size_t> empty;  // 1-based
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].empty()) empty.push_back(i + 1);
        }
        return empty;
    };
    // 17 lines with blank lines at 6, 11 and 15 make four paragraphs.
    EXPECT_EQ(empty_lines(introduction_text(), 17), (std::vector<std::size_t>{6, 11, 15}));
    EXPECT_EQ(empty_lines(legal_text(), 24).size(), 5u);
    const std::string intro(introduction_text());
    std::size_t names = 0;
    // Restarting the search one past each hit counts every occurrence of "Orlune".
    for (auto at = intro.find("Orlune"); at != std::string::npos; at = intro.find("Orlune", at + 1)) ++names;
    EXPECT_EQ(names, 2u);
    // The legal text has to point the reader to both help commands.
    EXPECT_NE(std::string(legal_text()).find("« help cgu »"), std::string::npos);
    EXPECT_NE(std::string(legal_text()).find("« help confidentialite »"), std::string::npos);
}

}  // namespace
}  // namespace orlune::assets
