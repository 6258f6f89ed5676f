// The simulator's scenario: the device and the subject in front of it, read from
// JSON. Every field has a built-in default; parsing validates everything and
// names the first fault it finds.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qorv::sim {

struct AreaSize {
    int fullWidth = 0, fullHeight = 0;
    int previewWidth = 0, previewHeight = 0;
};

struct Device {
    int model = 0;
    std::string name;
    int ppi = 500;
    uint32_t features = 0;
    uint32_t areas = 0;
    uint32_t scanOptions = 0;
    uint32_t equipment = 0;
    uint32_t driverDetail = 0;
    double frameRate = 0;
    // Per area, [0] for option flag 0 (roll-area geometry), [1] for flag 1.
    std::map<uint32_t, std::array<AreaSize, 2>> sizes;
    std::map<int, uint32_t> objectAreas;       // object ID -> area code
    std::map<uint32_t, uint32_t> capabilities;  // area -> capability bits
    int maxWidth = 0, maxHeight = 0;
};

struct Failure {
    enum class Mode { Always, Once, After };
    Mode mode = Mode::Always;
    int status = 0;
    int calls = 0;  // Once: fails call calls+1; After: the first `calls` succeed
};

struct DiagnosticSpan {
    int from = 0;  // frame numbers of the acquisition, from 0
    int to = -1;   // inclusive; -1 = to the last frame
    uint32_t bits = 0;
};

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
};

// How one object is presented. The top-level "subject" sets the defaults; entries
// under "objects" change single fields for one object ID.
struct Presentation {
    double placeMs = 0, previewMs = 0, captureMs = 0, rollMs = 0;
    double frameRateFactor = 1.0;
    std::vector<DiagnosticSpan> diagnostics;
    std::optional<uint32_t> finalDiagnostics;  // absent: those of the last frame
    int rollDirection = 1;                      // 1 toward the right, -1 toward the left
    double rollCompletion = 1.0;
    std::optional<std::vector<int>> fingers;    // finger numbers shown, left to right; 0 = empty
    int contrast = 0;
    int palmCompleteness = 0;
    double artefactArea = 0;
    std::vector<Rect> artefactRegions;
    bool invalidClip = false;
    bool noFinalFrame = false;
    int errorAfterFrames = -1;  // -1: no error event
    int errorCode = 6;
    double dx = 0, dy = 0, rotation = 0;
    double pressure = 0, noise = 0, distortion = 0;
    double fingerGap = 0;  // mm added between neighbouring fingers of a slap
    double moisture = 0, partialContact = 0, unevenPressure = 0, smudge = 0;
    bool population = false;  // each impression's conditions drawn from the population
};

struct Control {
    enum class Anchor { Load, Start, Preview, Capture, Ended };
    enum class Kind { Button, Pedal };
    Anchor anchor = Anchor::Ended;
    Kind kind = Kind::Button;
    double delayMs = 0;
    double holdMs = 0;   // pedal
    int button = 0;
    int acquisition = 0; // 1-based; 0 = every acquisition
};

struct Scenario {
    Device device;
    double timeScale = 1.0;
    uint64_t personSeed = 0;
    std::vector<int> missingFingers;
    std::vector<int> bandagedFingers;
    std::vector<int> lightFingers;  // print very light: faint, pale ridges
    bool swappedHands = false;
    Presentation subject;
    std::map<int, Presentation> objects;
    std::map<std::string, Failure> failures;  // by operation name
    std::vector<Control> controls;

    // The presentation of one object: the subject with the object's changes.
    const Presentation& presentation(int objectId) const;
};

// The built-in scenario.
Scenario defaultScenario();

// Parses a scenario; on a fault returns nothing and sets `error` to one message
// naming the place ("device.ppi: must be 500 or 1000").
std::optional<Scenario> parseScenario(std::string_view json, std::string& error);

// The operation names a scenario may fail (the C names of the library).
bool isOperationName(std::string_view name);

}  // namespace qorv::sim
