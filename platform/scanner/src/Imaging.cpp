/*
 * Turns a scene into grey pixels and works out where its content lies in the image. render picks
 * the generator call by the kind of object; paramsOf translates the subject's settings for one
 * slot, and slapSlots does so for a whole hand. slapFingertips and contentCentre start from the
 * same slot layout as the rendering, so a change to slotLayout moves pixels and reported positions
 * together. The functions keep no state of their own and depend only on the scene and sizes passed
 * in.
 */
#include "platform/scanner/src/Imaging.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/fingerprints/Fingerprints.h"
#include "platform/fingerprints/Fingertips.h"
#include "platform/scanner/src/Parameters.h"

namespace qorv::sim {

namespace {

// Palms have no kind of their own here and count as Flat when the population conditions are drawn.
fp::ImpressionKind impressionKind(ObjectKind k) {
    if (k == ObjectKind::Rolled) return fp::ImpressionKind::Rolled;
    if (k == ObjectKind::Slap) return fp::ImpressionKind::Slap;
    return fp::ImpressionKind::Flat;
}

// The list may be shorter than the fingers; a slot beyond its end counts as not bandaged.
bool slotBandaged(const Scene& s, size_t i) { return i < s.bandaged.size() && s.bandaged[i]; }
bool slotLight(const Scene& s, size_t i) { return i < s.light.size() && s.light[i]; }

fp::ImpressionParams paramsOf(const Scene& s, double contact, size_t slot) {
    const bool bandaged = slotBandaged(s, slot);
    fp::ImpressionParams p;
    // Gives each of up to 16 slots its own seed: impression 3, slot 2 yields 50, and impression 4
    // starts at 64. Sixteen slots or more would run into the next impression's seeds.
    const uint64_t seed = s.impressionSeed * 16 + slot;
    if (s.population) {
        // How this impression went, drawn like any at a live-scan station; the
        // scenario's contrast still scales it.
        p = fp::populationConditions(seed, impressionKind(s.kind));
        p.contrast *= s.contrast;
    } else {
        p.distortion = s.distortion;
        p.pressure = s.pressure;
        p.noise = s.noise;
        p.moisture = s.moisture;
        p.partial = s.partialContact;
        p.unevenPressure = s.unevenPressure;
        p.smudge = s.smudge;
        p.contrast = s.contrast;
    }
    // Placement comes from the scene in both branches. It is set after them because the population
    // draw replaces the whole struct.
    p.dx = s.dx;
    p.dy = s.dy;
    p.rotationDeg = s.rotation;
    // A bandage presses smooth cloth onto the platen: a blot without ridges.
    if (bandaged) p.contrast = 0.04;
    // Some skin prints very light however it is pressed: faint, pale ridges.
    else if (slotLight(s, slot)) p.contrast *= param::kLightFingerContrast;
    p.contact = std::clamp(contact, 0.0, 1.0);
    p.seed = seed;
    return p;
}

Image blank(int width, int height) {
    Image img;
    img.width = width;
    img.height = height;
    img.pixels.assign(static_cast<size_t>(width) * height, 255);
    return img;
}

Image fromGrey(fp::GreyImage&& g) {
    Image img;
    img.width = g.width;
    img.height = g.height;
    img.pixels = std::move(g.pixels);
    return img;
}

// The slap's fingers as the generator places them. An empty slot keeps the
// finger's place in the hand, so the others sit where they would.
std::vector<fp::SlapFinger> slapSlots(const Scene& s, double contact) {
    std::vector<fp::SlapFinger> slots;
    const std::vector<int> order = slotLayout(s);
    for (size_t i = 0; i < s.fingers.size(); ++i) {
        fp::SlapFinger f;
        f.finger = order[i];
        // An empty slot gets no master but is still added to the list, which keeps slot indexes
        // and places aligned.
        if (s.fingers[i] != 0) f.master = fp::cachedMaster(s.personSeed, s.fingers[i], s.ppi);
        f.params = paramsOf(s, contact, i);
        // The hand's shift and turn reach the generator once, through the HandPose in render and
        // slapFingertips. Left in here, they would be applied to each finger as well.
        f.params.dy = f.params.rotationDeg = 0;
        // Fingers spread apart or pressed together about the hand's middle.
        f.params.dx = (static_cast<double>(i) - (s.fingers.size() - 1) / 2.0) * s.fingerGapMm * s.ppi / 25.4;
        // Four slots with a gap of 2 mm at 500 ppi get offsets of about -59, -20, 20 and 59
        // pixels, so the hand's middle stays put.
        slots.push_back(std::move(f));
    }
    return slots;
}

fp::PalmKind palmKindOf(int objectId) {
    if (objectId <= 27) return fp::PalmKind::Upper;
    if (objectId <= 29) return fp::PalmKind::Lower;
    return fp::PalmKind::Writers;
}

}  // namespace

// Slap is also the answer for numbers outside the listed ranges. objectFingers gives an empty list
// for the ones it does not know.
ObjectKind kindOf(int objectId) {
    if (objectId >= 1 && objectId <= 10) return ObjectKind::Flat;
    if (objectId >= 11 && objectId <= 20) return ObjectKind::Rolled;
    if (objectId >= 26 && objectId <= 31) return ObjectKind::Palm;
    return ObjectKind::Slap;
}

std::vector<int> objectFingers(int objectId) {
    if (objectId >= 1 && objectId <= 10) return {objectId};
    if (objectId >= 11 && objectId <= 20) return {objectId - 10};
    switch (objectId) {
        case 21: return {6, 1};
        case 22: return {10, 9, 8, 7};
        case 23: return {2, 3, 4, 5};
        case 24: return {8, 7};
        case 25: return {2, 3};
        case 33: return {7, 2};
        default: return {};
    }
}

// The finger actually present wins, then the layout's entry, then the object's own finger. Object
// 23 with fingers {2, 0, 4, 5} and no layout gives {2, 3, 4, 5}. A 0 remains only where none of
// the three names a finger.
std::vector<int> slotLayout(const Scene& s) {
    std::vector<int> order = objectFingers(s.objectId);
    order.resize(s.fingers.size(), 0);
    for (size_t i = 0; i < order.size(); ++i) {
        if (s.fingers[i] != 0)
            order[i] = s.fingers[i];
        else if (i < s.layout.size() && s.layout[i] != 0)
            order[i] = s.layout[i];
    }
    return order;
}

Image render(const Scene& s, int fullWidth, int fullHeight, int outWidth, int outHeight, double contact,
             double rollFraction) {
    if (contact < param::kMinVisibleContact) return blank(outWidth, outHeight);
    const fp::Canvas canvas{fullWidth, fullHeight, outWidth, outHeight};
    switch (s.kind) {
        case ObjectKind::Flat:
        case ObjectKind::Rolled: {
            const int finger = s.fingers.empty() ? 0 : s.fingers[0];
            if (finger == 0) return blank(outWidth, outHeight);
            auto master = fp::cachedMaster(s.personSeed, finger, s.ppi);
            auto params = paramsOf(s, contact, 0);
            // At fraction 0 a rolled finger falls through to the flat impression below, as it
            // rests before the roll.
            if (s.kind == ObjectKind::Rolled && rollFraction > 0)
                return fromGrey(fp::rolledImpression(*master, params, canvas, std::min(rollFraction, 1.0),
                                                     s.rollDirection));
            return fromGrey(fp::flatImpression(*master, params, canvas));
        }
        case ObjectKind::Slap: {
            const fp::HandPose pose{s.dx, s.dy, s.rotation};
            return fromGrey(fp::slapImpression(slapSlots(s, contact), pose, canvas));
        }
        case ObjectKind::Palm: {
            // A palm is one slot, so entry 0 of the bandage and light lists applies to all of it.
            auto params = paramsOf(s, contact, 0);
            return fromGrey(fp::palmImpression(palmKindOf(s.objectId), s.personSeed, s.rightPalm, params, canvas,
                                               s.ppi));
        }
    }
    return blank(outWidth, outHeight);
}

std::vector<fp::FingertipBox> slapFingertips(const Scene& s, int fullWidth, int fullHeight) {
    if (s.kind != ObjectKind::Slap) return {};
    // Full contact, as in Run::finalImage, because the boxes describe the final image.
    std::vector<fp::FingertipBox> tips =
        fp::slapFingertips(slapSlots(s, 1.0), {s.dx, s.dy, s.rotation}, {fullWidth, fullHeight});
    // A bandaged finger leaves no ridges to find.
    std::erase_if(tips, [&](const fp::FingertipBox& t) {
        // A box carries a finger number and no slot, so the slot is looked up by that number.
        for (size_t i = 0; i < s.fingers.size(); ++i)
            if (s.fingers[i] == t.finger && slotBandaged(s, i)) return true;
        return false;
    });
    return tips;
}

void contentCentre(const Scene& s, int fullWidth, int fullHeight, double& cx, double& cy) {
    cx = fullWidth / 2.0 + s.dx;
    cy = fullHeight / 2.0 + s.dy;
    if (s.kind != ObjectKind::Slap) return;
    const std::vector<int> order = slotLayout(s);
    // A slot without a known finger cannot be laid out; the shifted image centre set above then
    // stands.
    if (order.empty() || std::find(order.begin(), order.end(), 0) != order.end()) return;
    const fp::HandPose pose{s.dx, s.dy, s.rotation};
    auto places = fp::slapLayout(order, pose, fullWidth, fullHeight, s.ppi, s.personSeed);
    // The limits start inside out so that the first ellipse replaces them. If no finger adds one,
    // left stays above right and the function returns with the default centre.
    double left = 1e9, right = -1e9, top = 1e9, bottom = -1e9;
    for (size_t i = 0; i < places.size() && i < s.fingers.size(); ++i) {
        if (s.fingers[i] == 0) continue;
        for (const fp::FingerPlacement& p : {places[i], fp::phalanxPlacement(places[i])}) {
            // The box of the contact's ellipse turned by its tilt.
            const double a = p.angleDeg * 3.14159265358979 / 180.0;
            // Half the width and height of the upright box round the ellipse. With half axes 40
            // and 60, no tilt gives 40 by 60 and a tilt of 90 degrees gives 60 by 40.
            const double hx = std::hypot(p.halfWidth * std::cos(a), p.halfLength * std::sin(a));
            const double hy = std::hypot(p.halfWidth * std::sin(a), p.halfLength * std::cos(a));
            left = std::min(left, p.cx - hx);
            right = std::max(right, p.cx + hx);
            top = std::min(top, p.cy - hy);
            bottom = std::max(bottom, p.cy + hy);
        }
    }
    // Only what lies inside the image shows: middle joints may run off its edge.
    left = std::max(left, 0.0), top = std::max(top, 0.0);
    right = std::min(right, fullWidth - 1.0), bottom = std::min(bottom, fullHeight - 1.0);
    if (left > right || top > bottom) return;
    cx = (left + right) / 2;
    cy = (top + bottom) / 2;
}

}  // namespace qorv::sim
