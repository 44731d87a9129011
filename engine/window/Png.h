#pragma once
// A small PNG writer: 8-bit RGBA, no interlacing, every row unfiltered, zlib inside.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace engine {

/// The PNG file bytes of an image; `rgba` holds width × height × 4 bytes, top row first. Empty
/// when the pixels cannot be compressed.
std::vector<std::uint8_t> EncodePng(int width, int height, const std::vector<std::uint8_t>& rgba);
/// Writes the PNG file; false with a reason when the file cannot be written or the sizes disagree.
bool WritePng(const std::filesystem::path& file, int width, int height, const std::vector<std::uint8_t>& rgba,
              std::string& error);

} // namespace engine
