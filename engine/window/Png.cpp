/*
 * Builds a PNG in memory from RGBA pixels and then writes it to disk in one go. The bytes are the
 * signature followed by three chunks: the header, one data chunk with all rows compressed
 * together, and an empty end chunk. WritePng checks the sizes first; EncodePng itself does not, so
 * a direct caller must pass matching ones.
 */
#include "engine/window/Png.h"

#include <fstream>

#include <zlib.h>

namespace engine {

namespace {

// PNG stores numbers with the high byte first: 256 becomes 0, 0, 1, 0.
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void Chunk(std::vector<std::uint8_t>& out, const char type[5], const std::vector<std::uint8_t>& data) {
    // The length counts only the data, while the checksum below covers the type and the data but
    // not the length.
    Put32(out, static_cast<std::uint32_t>(data.size()));
    std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    uLong crc = crc32(0L, out.data() + start, static_cast<uInt>(out.size() - start));
    Put32(out, static_cast<std::uint32_t>(crc));
}

} // namespace

std::vector<std::uint8_t> EncodePng(int width, int height, const std::vector<std::uint8_t>& rgba) {
    std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<std::uint8_t> header;
    Put32(header, static_cast<std::uint32_t>(width));
    Put32(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {8, 6, 0, 0, 0}); // depth 8, RGBA, deflate, no filter, no interlace
    Chunk(out, "IHDR", header);

    // Each row starts with its filter type (0: none).
    std::size_t row = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint8_t> raw;
    // Each row takes one byte more than its pixels: a width of 2 gives 9 bytes.
    raw.reserve((row + 1) * height);
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);
        raw.insert(raw.end(), rgba.begin() + y * row, rgba.begin() + (y + 1) * row);
    }
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    // `packedSize` goes into compress2 as the room available and comes back as the bytes used,
    // hence the resize afterwards.
    std::vector<std::uint8_t> packed(packedSize);
    // compressBound makes room for any input, so a failure here is memory running out.
    if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 6) != Z_OK)
        return {};
    packed.resize(packedSize);
    Chunk(out, "IDAT", packed);
    Chunk(out, "IEND", {});
    return out;
}

bool WritePng(const std::filesystem::path& file, int width, int height, const std::vector<std::uint8_t>& rgba,
              std::string& error) {
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<std::size_t>(width) * height * 4) {
        error = "image size and pixel count disagree";
        return false;
    }
    std::vector<std::uint8_t> bytes = EncodePng(width, height, rgba);
    if (bytes.empty()) {
        error = file.string() + ": the image could not be compressed";
        return false;
    }
    std::ofstream f(file, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A file that did not open leaves the stream failed and the write does nothing, so this one
    // test covers both cases.
    if (!f) {
        error = "cannot write " + file.string();
        return false;
    }
    return true;
}

} // namespace engine
