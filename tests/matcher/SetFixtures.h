#pragma once
// Minutiae sets for the matcher's tests: extracted from the generator's prints,
// and transformed copies of a set.
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "platform/fingerprints/Fingerprints.h"
#include "qvminutiae.h"

namespace qvmatcher::test {

struct SetDeleter {
    void operator()(qvm_minutiae* s) const { free_minutiae(s); }
};
using Set = std::unique_ptr<qvm_minutiae, SetDeleter>;

inline Set extract(const qorv::fp::GreyImage& image) {
    qvm_minutiae* s = nullptr;
    get_minutiae(&s, image.pixels.data(), image.width, image.height, 8, 19.68);
    return Set(s);
}

inline qorv::fp::GreyImage rolledPrint(uint64_t person, int finger, uint64_t seed, double rotation = 0) {
    qorv::fp::ImpressionParams p;
    p.noise = 0.15;
    p.distortion = 0.3;
    p.rotationDeg = rotation;
    p.seed = seed;
    return qorv::fp::rolledImpression(*qorv::fp::cachedMaster(person, finger, 500), p, {800, 750, 0, 0});
}

// A flat impression in a segment-sized image: part of the rolled print's area.
inline qorv::fp::GreyImage flatPrint(uint64_t person, int finger, uint64_t seed, double rotation = 0) {
    qorv::fp::ImpressionParams p;
    p.noise = 0.15;
    p.distortion = 0.3;
    p.rotationDeg = rotation;
    p.pressure = 1.1;
    p.seed = seed;
    return qorv::fp::flatImpression(*qorv::fp::cachedMaster(person, finger, 500), p, {400, 500, 0, 0});
}

// An owned copy of a set's entries that tests can change.
struct Copy {
    std::vector<qvm_minutia> list;
    qvm_minutiae set() { return {static_cast<int>(list.size()), list.data()}; }
};

inline Copy copyOf(const qvm_minutiae& s) { return {std::vector<qvm_minutia>(s.list, s.list + s.count)}; }

// Turned anticlockwise on screen by `degrees` about (cx, cy), then moved by
// (dx, dy); minutiae that leave 0..4095 are dropped.
inline Copy turned(const qvm_minutiae& s, double degrees, double cx, double cy, double dx, double dy) {
    Copy out;
    const double a = degrees * std::numbers::pi / 180, c = std::cos(a), sn = std::sin(a);
    for (int i = 0; i < s.count; ++i) {
        qvm_minutia m = s.list[i];
        const double x = m.x - cx, y = m.y - cy;
        const long nx = std::lround(cx + dx + x * c + y * sn), ny = std::lround(cy + dy - x * sn + y * c);
        if (nx < 0 || ny < 0 || nx >= QVM_MAX_SIDE || ny >= QVM_MAX_SIDE) continue;
        m.x = static_cast<int>(nx);
        m.y = static_cast<int>(ny);
        m.angle = static_cast<int>(std::lround(m.angle + degrees)) % 360;
        if (m.angle < 0) m.angle += 360;
        out.list.push_back(m);
    }
    return out;
}

}  // namespace qvmatcher::test
