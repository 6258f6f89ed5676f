// The BMP reader of the window's artwork.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "windows/BmpReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto bmp = qorv::decodeBmp(std::span<const std::uint8_t>(data, size));
    if (bmp) {
        // Every row of what was decoded must be readable to its end.
        unsigned sum = 0;
        for (int y = 0; y < bmp->height(); ++y) {
            const std::uint8_t* row = bmp->scanLine(y);
            for (int x = 0; x < bmp->width() * bmp->bytesPerPixel(); ++x) sum += row[x];
        }
        if (sum == 0xFFFFFFFFu) std::abort();  // keeps the reads
    }
    return 0;
}
