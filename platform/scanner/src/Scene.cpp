/*
 * Builds the scene for one acquisition from the scenario, the object and its presentation. The
 * finger slots are settled first and the per-slot flags derived from them; then small placement
 * offsets are drawn from a hash of person seed, object ID and acquisition number. No clock or
 * random generator is used, so the same inputs give the same offsets.
 */
#include "platform/scanner/src/Scene.h"

#include <algorithm>

#include "platform/scanner/src/Parameters.h"

namespace qorv::sim {

namespace {

uint64_t mix(uint64_t h, uint64_t v) {
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    h *= 0xBF58476D1CE4E5B9ull;
    return h ^ (h >> 31);
}

// Uniform in [-1, 1) from a hash.
double spread(uint64_t h) { return static_cast<double>(h >> 11) / static_cast<double>(1ull << 52) - 1.0; }

// The fingers of the other hand in the same places of the image.
std::vector<int> otherHand(int objectId) {
    switch (objectId) {
        case 21: return {1, 6};
        case 22: return objectFingers(23);
        case 23: return objectFingers(22);
        case 24: return objectFingers(25);
        case 25: return objectFingers(24);
        case 33: return {2, 7};
        default: break;
    }
    // Hands are five numbers apart, so finger 3 becomes 8 and 8 becomes 3.
    std::vector<int> f = objectFingers(objectId);
    for (int& n : f) n = n > 5 ? n - 5 : n + 5;
    return f;
}

bool contains(const std::vector<int>& list, int v) { return std::find(list.begin(), list.end(), v) != list.end(); }

}  // namespace

Scene sceneFor(const Scenario& sc, int objectId, const Presentation& p, int acquisitionIndex) {
    Scene s;
    s.kind = kindOf(objectId);
    s.objectId = objectId;
    s.ppi = sc.device.ppi;
    s.personSeed = sc.personSeed;
    s.impressionSeed = mix(mix(sc.personSeed, static_cast<uint64_t>(objectId)), static_cast<uint64_t>(acquisitionIndex));
    if (p.fingers)
        s.fingers = *p.fingers;
    else
        s.fingers = sc.swappedHands ? otherHand(objectId) : objectFingers(objectId);
    // A list of the wrong length for the object keeps the object's slots.
    const size_t slots = objectFingers(objectId).size();
    // A short list gains empty slots (0) and a long one is cut; a palm's list stays as given.
    if (s.kind != ObjectKind::Palm) s.fingers.resize(std::max<size_t>(1, slots), 0);
    // Copied before missing fingers become 0, so the layout still tells which finger each slot
    // belongs to.
    s.layout = s.fingers;
    for (int& f : s.fingers)
        if (contains(sc.missingFingers, f)) f = 0;
    // Runs after the zeroing above, so a missing finger is never flagged as bandaged.
    for (int f : s.fingers) s.bandaged.push_back(f != 0 && contains(sc.bandagedFingers, f));
    for (int f : s.fingers) s.light.push_back(f != 0 && contains(sc.lightFingers, f));
    const bool rightPalm = objectId % 2 == 1;
    s.rightPalm = sc.swappedHands ? !rightPalm : rightPalm;

    // Each impression lands a little differently, as a hand never meets the
    // platen twice the same way.
    const double px = sc.device.ppi / 500.0;
    // The numbers 1 to 3 give each offset its own hash. The random shift stays within 8 pixels at
    // 500 ppi and 16 at 1000, the same distance on the platen.
    s.dx = p.dx + 8 * px * spread(mix(s.impressionSeed, 1));
    s.dy = p.dy + 8 * px * spread(mix(s.impressionSeed, 2));
    s.rotation = p.rotation + 3 * spread(mix(s.impressionSeed, 3));
    s.pressure = p.pressure;
    s.noise = p.noise;
    s.distortion = p.distortion;
    s.fingerGapMm = p.fingerGap;
    s.moisture = p.moisture;
    s.partialContact = p.partialContact;
    s.unevenPressure = p.unevenPressure;
    s.smudge = p.smudge;
    s.population = p.population;
    s.contrast = std::clamp(p.contrast / static_cast<double>(param::kContrast), 0.0, 1.0);
    s.rollDirection = p.rollDirection;
    return s;
}

}  // namespace qorv::sim
