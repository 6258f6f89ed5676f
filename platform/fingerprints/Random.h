// Portable randomness: the standard distributions differ between library
// implementations, and the generator promises the same bytes everywhere.
#pragma once

#include <cstdint>

namespace qorv::fp {

constexpr uint64_t mix64(uint64_t z) {
    z += 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

constexpr uint64_t hashOf(uint64_t a, uint64_t b) { return mix64(a ^ mix64(b)); }

// Hash of a pixel position: the noise of a pixel does not depend on the order
// in which pixels are drawn.
inline uint64_t pixelHash(uint64_t seed, int x, int y) {
    return mix64(seed ^ (static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32 | static_cast<uint32_t>(y)));
}

// A cheaper hash for per-pixel noise, good enough for its top bits.
inline uint64_t fastPixelHash(uint64_t seed, int x, int y) {
    uint64_t h = seed ^ (static_cast<uint64_t>(static_cast<uint32_t>(x)) * 0x9E3779B97F4A7C15ull) ^
                 (static_cast<uint64_t>(static_cast<uint32_t>(y)) * 0xC2B2AE3D27D4EB4Full);
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9ull;
    return h ^ (h >> 29);
}

class Rng {
public:
    explicit Rng(uint64_t seed) : state_(seed) {}
    uint64_t next() { return mix64(state_++); }
    // Uniform in [0, 1).
    double uniform() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
    double uniform(double lo, double hi) { return lo + (hi - lo) * uniform(); }
    // Approximately normal (sum of four uniforms), mean 0, deviation 1.
    double normal() { return (uniform() + uniform() + uniform() + uniform() - 2.0) * 1.7320508; }

private:
    uint64_t state_;
};

}  // namespace qorv::fp
