#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes an 8-bit RGB PNG from 0xRRGGBB values, row by row.
bool WritePng(const std::string& path, const std::vector<std::uint32_t>& rgb, int width,
              int height);
