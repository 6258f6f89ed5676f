/*
 * Turns a diagnostic word into the operator's list by walking one fixed table, whose order sets
 * the order of the lines whatever the bits' values. The help text lookup reads the same table, so
 * a line's bit leads back to its row. Nothing is kept between calls.
 */
#include "evaluation/DiagnosticRules.h"

#include <array>

namespace qorv {
namespace {

using enum DiagSeverity;

// The bit identifies a row, not the text: 0x100000 and 0x20 share list text 32 but have help texts
// 39 and 50.
constexpr std::array<DiagnosticBit, 16> kListed{{
    {0x2, "diagImageParameters", 5, Severe, 2},
    {0x1, "diagFingerAtStart", 6, Severe, 1},
    {0x10, "diagExternalLight", 43, Severe, 49},
    {0x8, "diagFlatSliding", 44, Severe, 48},
    {0x4, "diagRollFrameRate", 45, Severe, 46},
    {0x20000, "diagRollImproper", 29, Severe, 36},
    {0x40000, "diagRollTooFast", 30, Severe, 37},
    {0x80000, "diagRollTooNarrow", 31, Warning, 38},
    {0x100000, "diagRollOutLeft", 32, Warning, 39},
    {0x200000, "diagRollOutRight", 33, Warning, 40},
    {0x400000, "diagRollOutTop", 34, Warning, 41},
    {0x800000, "diagRollOutBottom", 35, Warning, 42},
    {0x20, "diagFlatOutLeft", 32, Warning, 50},
    {0x40, "diagFlatOutRight", 33, Warning, 50},
    {0x80, "diagFlatOutTop", 34, Warning, 50},
    {0x100, "diagFlatOutBottom", 35, Warning, 50},
}};

}  // namespace

std::span<const DiagnosticBit> listedDiagnosticBits() { return kListed; }

int diagnosticHelpTextId(uint32_t bit) {
    for (const auto& d : kListed)
        if (d.bit == bit) return d.helpTextId;
    return 0;
}

DiagnosticListing listDiagnostics(uint32_t flags) {
    DiagnosticListing out;
    for (const auto& d : kListed) {
        if ((flags & d.bit) == 0) continue;
        out.lines.push_back({d.bit, d.listTextId, d.severity});
        // Red is final, while yellow only replaces neutral: 0x80002 turns red at 0x2, and the
        // later warning 0x80000 leaves it so.
        if (d.severity == Severe)
            out.colour = DiagListColour::Red;
        else if (out.colour == DiagListColour::Neutral)
            out.colour = DiagListColour::Yellow;
    }
    return out;
}

}  // namespace qorv
