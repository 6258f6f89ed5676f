#pragma once
// The scanner's diagnostic word as the operator sees it: which bits are listed, in
// which order, with which line text, severity and help text.
#include <cstdint>
#include <span>
#include <vector>

namespace qorv {

enum class DiagSeverity { Severe, Warning };

struct DiagnosticBit {
    uint32_t bit;
    const char* name;   // diagFingerAtStart ...
    int listTextId;     // acquisition table IDS_<n> of the list line
    DiagSeverity severity;
    int helpTextId;     // acquisition table IDS_<n> of the explanation
};

// The listed bits in list order (the most serious conditions first, the roll
// border lines before the flat border lines that share their texts).
std::span<const DiagnosticBit> listedDiagnosticBits();

// Help text key of a listed bit; 0 for a value that is not a listed bit.
int diagnosticHelpTextId(uint32_t bit);

enum class DiagListColour { Neutral, Yellow, Red };

struct DiagnosticLine {
    uint32_t bit;       // the line's object: the help text is chosen by it
    int listTextId;
    DiagSeverity severity;
};

struct DiagnosticListing {
    std::vector<DiagnosticLine> lines;
    DiagListColour colour = DiagListColour::Neutral;
};

// Lines and list colour for a diagnostic word (already less the ignore mask).
// Uninterpreted bits and the roll-direction prompts produce no line.
DiagnosticListing listDiagnostics(uint32_t flags);

inline constexpr uint32_t diagFingerAtStart = 0x1;
inline constexpr uint32_t diagImageParameters = 0x2;
inline constexpr uint32_t diagRollToRight = 0x40000000u;
inline constexpr uint32_t diagRollToLeft = 0x80000000u;

}  // namespace qorv
