#pragma once

#include <cstdint>
#include <string>
#include <vector>

// PNG files through libpng: 8-bit RGB, pixels as 0xRRGGBB values row by row.

bool WritePng(const std::string& path, const std::vector<std::uint32_t>& rgb, int width,
              int height);

// Decodes any PNG into 8-bit RGB; false if it is not a valid PNG (a bad
// checksum included) or cannot be read.
bool ReadPng(const std::string& path, std::vector<std::uint32_t>& rgb, int& width, int& height);
