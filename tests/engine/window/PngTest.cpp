// The PNG writer: signature, header, unfiltered rows inside zlib, and the closing chunk.

#include <fstream>

#include <gtest/gtest.h>
#include <zlib.h>

#include "engine/window/Png.h"
#include "tests/testkit/TempDir.h"

namespace {

std::uint32_t Read32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return (std::uint32_t(b[at]) << 24) | (std::uint32_t(b[at + 1]) << 16) | (std::uint32_t(b[at + 2]) << 8) |
           b[at + 3];
}

TEST(Png, ATwoByTwoImageHasItsHeaderRowsAndEnd) {
    // Red, green / blue, half-transparent white.
    std::vector<std::uint8_t> rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};
    auto png = engine::EncodePng(2, 2, rgba);
    const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    ASSERT_GT(png.size(), 8u + 25 + 12 + 12);
    EXPECT_TRUE(std::equal(signature, signature + 8, png.begin()));
    // IHDR: length 13, type, width 2, height 2, depth 8, colour type 6 (RGBA), three zeros.
    EXPECT_EQ(Read32(png, 8), 13u);
    EXPECT_EQ(std::string(png.begin() + 12, png.begin() + 16), "IHDR");
    EXPECT_EQ(Read32(png, 16), 2u);
    EXPECT_EQ(Read32(png, 20), 2u);
    EXPECT_EQ(std::vector<std::uint8_t>(png.begin() + 24, png.begin() + 29),
              (std::vector<std::uint8_t>{8, 6, 0, 0, 0}));
    // IDAT follows; it inflates to each row prefixed by filter 0.
    std::size_t idat = 8 + 25;
    EXPECT_EQ(std::string(png.begin() + idat + 4, png.begin() + idat + 8), "IDAT");
    uLongf rawSize = 2 * (1 + 8);
    std::vector<std::uint8_t> raw(rawSize);
    ASSERT_EQ(uncompress(raw.data(), &rawSize, png.data() + idat + 8, Read32(png, idat)), Z_OK);
    std::vector<std::uint8_t> expected = {0, 255, 0, 0,   255, 0,   255, 0,   255,
                                          0, 0,   0, 255, 255, 255, 255, 255, 128};
    EXPECT_EQ(raw, expected);
    // IEND: empty, with the CRC every PNG ends with (AE 42 60 82).
    std::vector<std::uint8_t> end(png.end() - 12, png.end());
    EXPECT_EQ(end, (std::vector<std::uint8_t>{0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82}));
}

TEST(Png, WritingRefusesAPixelCountThatDoesNotFit) {
    testkit::TempDir dir;
    std::string error;
    EXPECT_FALSE(engine::WritePng(dir.File("a.png"), 2, 2, std::vector<std::uint8_t>(12), error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(
        engine::WritePng(dir.File("missing/folder/a.png"), 1, 1, std::vector<std::uint8_t>(4), error));
    EXPECT_NE(error.find("cannot write"), std::string::npos);
    ASSERT_TRUE(engine::WritePng(dir.File("b.png"), 1, 1, {1, 2, 3, 4}, error)) << error;
    EXPECT_EQ(std::filesystem::file_size(dir.File("b.png")), engine::EncodePng(1, 1, {1, 2, 3, 4}).size());
}

} // namespace
