/*
 * Turns a JSON scenario text into a Scenario: the simulated device, the failures to inject, the
 * default presentation with its per-object variants, and timed button and pedal presses. Parsing
 * starts from defaultScenario() and overwrites just the values the text names, so an empty object
 * yields the defaults. Each JSON object is wrapped in an Obj, which refuses unknown keys and
 * carries the path used in messages. Checks report through fail(), which throws a Fault that
 * parseScenario() turns into its error text, so a caller gets a complete scenario or none. Order
 * matters: the resolution is settled before the sizes, and the subject before the objects that
 * copy it.
 */
#include "platform/scanner/src/Scenario.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/scanner/src/Parameters.h"

namespace qorv::sim {

namespace {

using nlohmann::json;

// A fault in the scenario, with the path of the value it concerns.
struct Fault : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Gives messages such as "device.ppi: must be 500 or 1000". Being noreturn, it lets callers go on
// after a failed check without a return or a dummy value.
[[noreturn]] void fail(const std::string& path, const std::string& what) { throw Fault(path + ": " + what); }

// The names a failure may be attached to, matched exactly and with case. A name missing here makes
// parseFailure() refuse the scenario.
constexpr const char* kOperations[] = {
    "QORVAPI_CheckPedalState",
    "QORVAPI_ConvertImageFrom1000to500DPI",
    "QORVAPI_GetScanAreaCapabilities",
    "QORVAPI_GetClippingRegionPosition",
    "QORVAPI_GetCurrentDevice",
    "QORVAPI_GetDeviceFeatures",
    "QORVAPI_GetFrameContrast",
    "QORVAPI_GetImageSize",
    "QORVAPI_GetPalmCompleteness",
    "QORVAPI_GetMaxImageSize",
    "QORVAPI_GetOptionalExternalEquipment",
    "QORVAPI_GetAvailableScanAreas",
    "QORVAPI_GetSupportedScanOptions",
    "QORVAPI_GetDriverDetail",
    "QORVAPI_GetFinalImage",
    "QORVAPI_ROLL_GetCompositeImageInfo",
    "QORVAPI_ROLL_StopPreview",
    "QORVAPI_BlockAutoCapture",
    "QORVAPI_SetClippingRegionSize",
    "QORVAPI_SetFingerLeds",
    "QORVAPI_SetPalmThreshold",
    "QORVAPI_Sound",
    "QORVAPI_StartAcquisition",
    "QORVAPI_StopAcquisition",
    "QORVAPI_VUI_LCD_ShowScreen",
    "QORVAPI_VUI_LCD_Refresh",
    "QORVAPI_VUI_LCD_SetFingerStatus",
    "QORVAPI_VUI_LCD_ShowPalmCompleteness",
    "QORVAPI_VUI_LCD_ShowQualityScale",
    "QORVAPI_VUI_LCD_ShowQuality",
    "QORVAPI_VUI_LCD_ShowArtefactScale",
    "QORVAPI_VUI_LCD_ShowArtefactArea",
    "QORVAPI_VUI_LCD_Clear",
    "QORVAPI_VUI_LCD_GetPressedButton",
    "QORVAPI_Release",
    "QORVAPI_SetCaptureBlockIndication",
};

// Reads one JSON object, refusing keys it does not know.
class Obj {
public:
    // Holds a reference to the JSON value, so the parsed document must outlive the Obj. Keys are
    // checked here, before anything is read, so a misspelt optional key is reported rather than
    // silently leaving the default in place.
    Obj(const json& j, std::string path, std::initializer_list<const char*> keys) : j_(j), path_(std::move(path)) {
        if (!j.is_object()) fail(path_, "must be an object");
        for (auto it = j.begin(); it != j.end(); ++it) {
            // Uses at(), and thus path_, because the path parameter has already been moved from.
            if (std::none_of(keys.begin(), keys.end(), [&](const char* k) { return it.key() == k; }))
                fail(at(it.key()), "unknown key");
        }
    }

    // Optional keys need this test first: the readers below go through at(), which throws when the
    // key is absent.
    bool has(const char* key) const { return j_.contains(key); }
    const json& operator[](const char* key) const { return j_.at(key); }
    // The top-level object has an empty path, so its keys appear without a leading dot: "device",
    // then "device.ppi".
    std::string at(const std::string& key) const { return path_.empty() ? key : path_ + "." + key; }

    // Integers may be written as numbers or as "0x..." strings (masks read better so).
    int64_t integer(const char* key, int64_t lo, int64_t hi) const { return toInteger(j_.at(key), at(key), lo, hi); }
    // Both bounds are inclusive. Integers are accepted too, so 5 and 5.0 read alike here, unlike
    // in integer().
    double number(const char* key, double lo, double hi) const {
        const json& v = j_.at(key);
        if (!v.is_number()) fail(at(key), "must be a number");
        double d = v.get<double>();
        // A NaN would pass both range comparisons, since each is false for it, so finiteness is
        // tested separately.
        if (!std::isfinite(d) || d < lo || d > hi)
            fail(at(key), "must be between " + trim(lo) + " and " + trim(hi));
        return d;
    }
    bool boolean(const char* key) const {
        const json& v = j_.at(key);
        if (!v.is_boolean()) fail(at(key), "must be true or false");
        return v.get<bool>();
    }
    std::string text(const char* key, size_t maxLength) const {
        const json& v = j_.at(key);
        if (!v.is_string()) fail(at(key), "must be a text");
        std::string s = v.get<std::string>();
        // The limit counts bytes of UTF-8, not characters, so accented text reaches it sooner.
        if (s.size() > maxLength) fail(at(key), "longer than " + std::to_string(maxLength) + " bytes");
        return s;
    }

    // Static so that list elements and map values, which have no fixed key in an Obj, go through
    // the same checks. A number written with a fraction or exponent, such as 5.0, is refused. The
    // range test comes last and covers both notations, so "0x1F" and 31 are treated alike.
    static int64_t toInteger(const json& v, const std::string& path, int64_t lo, int64_t hi) {
        int64_t n = 0;
        if (v.is_number_integer()) {
            n = v.get<int64_t>();
        } else if (v.is_number_unsigned()) {
            uint64_t u = v.get<uint64_t>();
            if (u > static_cast<uint64_t>(INT64_MAX)) fail(path, "out of range");
            n = static_cast<int64_t>(u);
        } else if (v.is_string()) {
            const std::string s = v.get<std::string>();
            // Three characters are the prefix and one digit; eighteen are the prefix and the
            // sixteen digits of a 64-bit value.
            if (s.size() < 3 || s.size() > 18 || s[0] != '0' || (s[1] != 'x' && s[1] != 'X'))
                fail(path, "must be an integer or a \"0x...\" text");
            size_t used = 0;
            uint64_t u = 0;
            try {
                u = std::stoull(s.substr(2), &used, 16);
            } catch (...) {
                fail(path, "must be an integer or a \"0x...\" text");
            }
            // stoull stops quietly at the first character that is no hex digit. For "0x1G" it uses
            // 1 of the 2 characters after the prefix, and this comparison refuses the text.
            if (used != s.size() - 2) fail(path, "must be an integer or a \"0x...\" text");
            // Values from 0x8000000000000000 up would turn negative in the cast and could then
            // slip past an upper bound.
            if (u > static_cast<uint64_t>(INT64_MAX)) fail(path, "out of range");
            n = static_cast<int64_t>(u);
        } else {
            fail(path, "must be an integer");
        }
        if (n < lo || n > hi) fail(path, "must be between " + std::to_string(lo) + " and " + std::to_string(hi));
        return n;
    }

private:
    // to_string always writes six decimals; this cuts the padding for messages. 0.05 goes from
    // "0.050000" to "0.05", and 4 from "4.000000" to "4." and then "4". The erase stops at the
    // point, so the zeros of 100000 survive.
    static std::string trim(double d) {
        std::string s = std::to_string(d);
        s.erase(s.find_last_not_of('0') + 1);
        if (!s.empty() && s.back() == '.') s.pop_back();
        return s;
    }
    const json& j_;
    std::string path_;
};

const json& arrayAt(const Obj& o, const char* key) {
    const json& v = o[key];
    if (!v.is_array()) fail(o.at(key), "must be a list");
    return v;
}

// Reads width first, then height, each 1 to 10000, so a zero-sized image cannot be configured.
std::pair<int, int> sizePair(const json& v, const std::string& path) {
    if (!v.is_array() || v.size() != 2) fail(path, "must be [width, height]");
    int w = static_cast<int>(Obj::toInteger(v[0], path + "[0]", 1, 10000));
    int h = static_cast<int>(Obj::toInteger(v[1], path + "[1]", 1, 10000));
    return {w, h};
}

// a & (a - 1) clears the lowest set bit, so zero remains only for a single bit: 8 & 7 is 0, but 6
// & 5 is 4. The a > 0 test is needed because 0 would pass that check as well.
bool isSingleBitArea(int64_t a) { return a > 0 && a <= 0x80 && (a & (a - 1)) == 0; }

bool isObjectId(int id) { return (id >= 1 && id <= 31) || id == 33; }

// JSON keys are text, so IDs arrive as "21". Comparing used with the key length refuses trailing
// characters: "12a" converts to 12 but uses only 2 of 3.
int objectKey(const std::string& key, const std::string& path) {
    size_t used = 0;
    int id = 0;
    try {
        id = std::stoi(key, &used);
    } catch (...) {
        fail(path, "object keys are object IDs (1..31, 33)");
    }
    if (used != key.size() || !isObjectId(id)) fail(path, "object keys are object IDs (1..31, 33)");
    return id;
}

// allowEmpty lowers the smallest accepted number from 1 to 0; it does not govern the length of the
// list. An empty list passes in both cases, and a caller that needs entries must check for itself.
std::vector<int> fingerList(const json& v, const std::string& path, bool allowEmpty) {
    if (!v.is_array()) fail(path, "must be a list of finger numbers");
    std::vector<int> out;
    for (size_t i = 0; i < v.size(); ++i)
        out.push_back(static_cast<int>(Obj::toInteger(v[i], path + "[" + std::to_string(i) + "]", allowEmpty ? 0 : 1, 10)));
    return out;
}

// Scales the 500 ppi table to the device's resolution: the factor is 1 at 500 and 2 at 1000, so a
// width of 800 becomes 1600. d.ppi must be set before the call. Existing sizes are dropped, and
// both flag slots of an area start out equal.
void defaultGeometry(Device& d) {
    const int f = d.ppi / 500;
    d.sizes.clear();
    for (const auto& g : param::kAreas500) {
        AreaSize s{g.fullWidth * f, g.fullHeight * f, g.previewWidth * f, g.previewHeight * f};
        d.sizes[g.area] = {s, s};
    }
}

// Covers exactly the IDs that isObjectId() accepts, 32 being absent from both. Keep the two in
// step when adding an ID.
void defaultObjectAreas(Device& d) {
    for (int id = 1; id <= 10; ++id) d.objectAreas[id] = 0x2;
    for (int id = 11; id <= 20; ++id) d.objectAreas[id] = 0x1;
    d.objectAreas[21] = 0x10;
    d.objectAreas[22] = d.objectAreas[23] = 0x4;
    d.objectAreas[24] = d.objectAreas[25] = d.objectAreas[33] = 0x8;
    for (int id = 26; id <= 29; ++id) d.objectAreas[id] = 0x20;
    d.objectAreas[30] = d.objectAreas[31] = 0x80;
}

// Takes the largest width and the largest height separately, over both flag slots. Areas of
// 1600x1500 and 800x3000 give 1600x3000, a size that neither has. Must run after areas and sizes
// are final; with no area offered the result is 0x0.
void computeMaxImage(Device& d) {
    d.maxWidth = d.maxHeight = 0;
    for (const auto& [area, sizes] : d.sizes) {
        // Sizes may be present for areas the device does not offer; these must not enlarge the
        // maximum.
        if ((d.areas & area) == 0) continue;
        for (const auto& s : sizes) {
            d.maxWidth = std::max(d.maxWidth, s.fullWidth);
            d.maxHeight = std::max(d.maxHeight, s.fullHeight);
        }
    }
}

// Applies the device object on top of a fresh default device. The reading order is fixed by the
// code and not by the order of keys in the text: ppi comes first because it resets the name, a
// feature bit and the sizes, which later keys may then replace.
Device parseDevice(const json& j) {
    Obj o(j, "device", {"model", "name", "ppi", "features", "areas", "scanOptions", "equipment", "driverDetail",
                        "frameRate", "sizes", "objectAreas", "capabilities", "maxImage"});
    Device d = defaultScenario().device;
    if (o.has("ppi")) {
        d.ppi = static_cast<int>(o.integer("ppi", 0, 100000));
        if (d.ppi != 500 && d.ppi != 1000) fail(o.at("ppi"), "must be 500 or 1000");
        // Adjusts the defaults so that a scenario giving only "ppi": 1000 is consistent. An
        // explicit name or features value further down still wins.
        if (d.ppi == 1000) {
            d.features |= 0x4;
            d.name = param::kDefault1000Name;
        }
        // Has to precede the "sizes" entries, since it clears the map they write into. Those
        // entries are then taken in pixels as given, not scaled by ppi.
        defaultGeometry(d);
    }
    if (o.has("model")) d.model = static_cast<int>(o.integer("model", 0, 255));
    if (o.has("name")) d.name = o.text("name", 19);
    if (o.has("features")) {
        // Replaces the whole mask rather than adding to it. At 1000 ppi a value lacking 0x4 is
        // therefore refused, and at 500 ppi so is one containing it.
        d.features = static_cast<uint32_t>(o.integer("features", 0, UINT32_MAX));
        if (((d.features & 0x4) != 0) != (d.ppi == 1000))
            fail(o.at("features"), "bit 0x4 (1000 ppi) must agree with device.ppi");
    }
    if (o.has("areas")) d.areas = static_cast<uint32_t>(o.integer("areas", 0, 0xFF));
    if (o.has("scanOptions")) d.scanOptions = static_cast<uint32_t>(o.integer("scanOptions", 0, UINT32_MAX));
    if (o.has("equipment")) d.equipment = static_cast<uint32_t>(o.integer("equipment", 0, 0xF));
    if (o.has("driverDetail")) d.driverDetail = static_cast<uint32_t>(o.integer("driverDetail", 0, UINT32_MAX));
    if (o.has("frameRate")) d.frameRate = o.number("frameRate", 1, 200);
    if (o.has("sizes")) {
        const json& list = arrayAt(o, "sizes");
        for (size_t i = 0; i < list.size(); ++i) {
            const std::string path = "device.sizes[" + std::to_string(i) + "]";
            Obj s(list[i], path, {"area", "flag", "full", "preview"});
            if (!s.has("area") || !s.has("full") || !s.has("preview"))
                fail(path, "needs \"area\", \"full\" and \"preview\"");
            int64_t area = s.integer("area", 0, 0xFF);
            if (!isSingleBitArea(area)) fail(s.at("area"), "must be one area bit (1, 2, 4 .. 128)");
            auto [fw, fh] = sizePair(s["full"], s.at("full"));
            auto [pw, ph] = sizePair(s["preview"], s.at("preview"));
            if (pw > fw || ph > fh) fail(s.at("preview"), "larger than the full size");
            AreaSize size{fw, fh, pw, ph};
            // Overrides one area and leaves the others at their defaults. Later list entries
            // overwrite earlier ones, so a general entry without a flag belongs before a flagged
            // one for the same area.
            auto& slot = d.sizes[static_cast<uint32_t>(area)];
            if (s.has("flag")) {
                int64_t flag = s.integer("flag", 0, 1);
                slot[static_cast<size_t>(flag)] = size;
            } else {
                // Without a flag the size applies to both slots; with one, the other slot keeps
                // what it held.
                slot = {size, size};
            }
        }
    }
    if (o.has("objectAreas")) {
        const json& m = o["objectAreas"];
        if (!m.is_object()) fail(o.at("objectAreas"), "must be an object");
        for (auto it = m.begin(); it != m.end(); ++it) {
            const std::string path = "device.objectAreas." + it.key();
            int id = objectKey(it.key(), path);
            int64_t area = Obj::toInteger(it.value(), path, 0, 0xFF);
            if (!isSingleBitArea(area)) fail(path, "must be one area bit (1, 2, 4 .. 128)");
            // Merges into the default map: objects not named keep their default area.
            d.objectAreas[id] = static_cast<uint32_t>(area);
        }
    }
    if (o.has("capabilities")) {
        const json& m = o["capabilities"];
        if (!m.is_object()) fail(o.at("capabilities"), "must be an object");
        for (auto it = m.begin(); it != m.end(); ++it) {
            const std::string path = "device.capabilities." + it.key();
            int64_t area = 0;
            try {
                // Keys are read as decimal, unlike the values, so area 0x20 is written "32". A key
                // of "0x20" converts to 0 and is refused by the single-bit check.
                area = std::stoll(it.key());
            } catch (...) {
                fail(path, "keys are area codes");
            }
            if (!isSingleBitArea(area)) fail(path, "keys are area codes (1, 2, 4 .. 128)");
            d.capabilities[static_cast<uint32_t>(area)] =
                static_cast<uint32_t>(Obj::toInteger(it.value(), path, 0, UINT32_MAX));
        }
    }
    // Runs after areas and sizes have both been read, as either can break the rule that each
    // offered area has a size. The loop visits the eight bits from 1 to 0x80.
    for (uint32_t bit = 1; bit <= 0x80; bit <<= 1)
        if ((d.areas & bit) && !d.sizes.count(bit)) fail("device.sizes", "no size for offered area " + std::to_string(bit));
    computeMaxImage(d);
    // An explicit maximum replaces the computed one, so it has to come after computeMaxImage().
    if (o.has("maxImage")) std::tie(d.maxWidth, d.maxHeight) = sizePair(o["maxImage"], o.at("maxImage"));
    return d;
}

// Returns the failure and hands the operation name back through op, since the name is the key
// under which the caller stores it. Status starts at 1, so a failure cannot be declared with
// status 0. Without "when" the mode is Always.
Failure parseFailure(const json& j, const std::string& path, std::string& op) {
    Obj o(j, path, {"operation", "status", "when", "calls"});
    if (!o.has("operation") || !o.has("status")) fail(path, "needs \"operation\" and \"status\"");
    op = o.text("operation", 64);
    if (!isOperationName(op)) fail(o.at("operation"), "unknown operation \"" + op + "\"");
    Failure f;
    f.status = static_cast<int>(o.integer("status", 1, INT32_MAX));
    std::string when = o.has("when") ? o.text("when", 16) : "always";
    if (when == "always")
        f.mode = Failure::Mode::Always;
    else if (when == "once")
        f.mode = Failure::Mode::Once;
    else if (when == "after")
        f.mode = Failure::Mode::After;
    else
        fail(o.at("when"), "must be \"always\", \"once\" or \"after\"");
    if (o.has("calls")) f.calls = static_cast<int>(o.integer("calls", 0, 1000000));
    return f;
}

// Overwrites only the fields whose keys are present, so p must already hold the values to inherit.
// That is how an object entry takes over the subject's settings. Lists are replaced as a whole,
// never extended.
void parsePresentation(const Obj& o, Presentation& p) {
    if (o.has("placeMs")) p.placeMs = o.number("placeMs", 0, 600000);
    if (o.has("previewMs")) p.previewMs = o.number("previewMs", 0, 600000);
    if (o.has("captureMs")) p.captureMs = o.number("captureMs", 0, 600000);
    if (o.has("rollMs")) p.rollMs = o.number("rollMs", 1, 600000);
    if (o.has("frameRateFactor")) p.frameRateFactor = o.number("frameRateFactor", 0.05, 4);
    if (o.has("diagnostics")) {
        // Drops inherited spans first; an empty list thus removes the subject's diagnostics for
        // one object.
        p.diagnostics.clear();
        const json& list = arrayAt(o, "diagnostics");
        for (size_t i = 0; i < list.size(); ++i) {
            const std::string path = o.at("diagnostics") + "[" + std::to_string(i) + "]";
            Obj d(list[i], path, {"from", "to", "bits"});
            if (!d.has("bits")) fail(path, "needs \"bits\"");
            DiagnosticSpan span;
            span.bits = static_cast<uint32_t>(d.integer("bits", 0, UINT32_MAX));
            if (d.has("from")) span.from = static_cast<int>(d.integer("from", 0, 1000000));
            if (d.has("to")) span.to = static_cast<int>(d.integer("to", -1, 1000000));
            // A "to" of -1 is exempt from the order check, so from 5 to -1 is accepted while from
            // 5 to 3 is not.
            if (span.to != -1 && span.to < span.from) fail(path, "\"to\" before \"from\"");
            p.diagnostics.push_back(span);
        }
    }
    if (o.has("finalDiagnostics"))
        p.finalDiagnostics = static_cast<uint32_t>(o.integer("finalDiagnostics", 0, UINT32_MAX));
    if (o.has("rollDirection")) {
        std::string d = o.text("rollDirection", 8);
        if (d == "right")
            p.rollDirection = 1;
        else if (d == "left")
            p.rollDirection = -1;
        else
            fail(o.at("rollDirection"), "must be \"left\" or \"right\"");
    }
    if (o.has("rollCompletion")) p.rollCompletion = o.number("rollCompletion", 0, 1);
    if (o.has("fingers")) {
        // Number 0 is allowed here, unlike in the subject's finger lists. The length is checked
        // next because fingerList() accepts an empty list.
        auto list = fingerList(o["fingers"], o.at("fingers"), true);
        if (list.empty() || list.size() > 4) fail(o.at("fingers"), "must hold 1 to 4 finger numbers");
        p.fingers = list;
    }
    if (o.has("contrast")) p.contrast = static_cast<int>(o.integer("contrast", 0, 255));
    if (o.has("palmCompleteness")) p.palmCompleteness = static_cast<int>(o.integer("palmCompleteness", 0, 100));
    if (o.has("artefactArea")) p.artefactArea = o.number("artefactArea", 0, 100000);
    if (o.has("artefactRegions")) {
        p.artefactRegions.clear();
        const json& list = arrayAt(o, "artefactRegions");
        for (size_t i = 0; i < list.size(); ++i) {
            const std::string path = o.at("artefactRegions") + "[" + std::to_string(i) + "]";
            Obj r(list[i], path, {"x", "y", "width", "height"});
            if (!r.has("x") || !r.has("y") || !r.has("width") || !r.has("height"))
                fail(path, "needs \"x\", \"y\", \"width\" and \"height\"");
            p.artefactRegions.push_back(Rect{static_cast<int>(r.integer("x", 0, 20000)),
                                             static_cast<int>(r.integer("y", 0, 20000)),
                                             static_cast<int>(r.integer("width", 1, 20000)),
                                             static_cast<int>(r.integer("height", 1, 20000))});
        }
    }
    if (o.has("invalidClip")) p.invalidClip = o.boolean("invalidClip");
    if (o.has("noFinalFrame")) p.noFinalFrame = o.boolean("noFinalFrame");
    if (o.has("errorAfterFrames")) p.errorAfterFrames = static_cast<int>(o.integer("errorAfterFrames", -1, 1000000));
    if (o.has("errorCode")) p.errorCode = static_cast<int>(o.integer("errorCode", 1, INT32_MAX));
    if (o.has("dx")) p.dx = o.number("dx", -5000, 5000);
    if (o.has("dy")) p.dy = o.number("dy", -5000, 5000);
    if (o.has("rotation")) p.rotation = o.number("rotation", -90, 90);
    if (o.has("pressure")) p.pressure = o.number("pressure", 0.3, 2);
    if (o.has("noise")) p.noise = o.number("noise", 0, 1);
    if (o.has("distortion")) p.distortion = o.number("distortion", 0, 1);
    if (o.has("fingerGap")) p.fingerGap = o.number("fingerGap", -10, 20);
    if (o.has("moisture")) p.moisture = o.number("moisture", -1, 1);
    if (o.has("partialContact")) p.partialContact = o.number("partialContact", 0, 1);
    if (o.has("unevenPressure")) p.unevenPressure = o.number("unevenPressure", 0, 1);
    if (o.has("smudge")) p.smudge = o.number("smudge", 0, 1);
    if (o.has("population")) p.population = o.boolean("population");
}

// A bare comma-separated list, so it can be spliced into the key lists of both the subject and the
// object entries. A key read in parsePresentation() but missing here would be refused as unknown
// before it is ever read.
#define QORVSIM_PRESENTATION_KEYS                                                                             \
    "placeMs", "previewMs", "captureMs", "rollMs", "frameRateFactor", "diagnostics", "finalDiagnostics",       \
        "rollDirection", "rollCompletion", "fingers", "contrast", "palmCompleteness", "artefactArea",        \
        "artefactRegions", "invalidClip", "noFinalFrame", "errorAfterFrames", "errorCode", "dx", "dy",       \
        "rotation", "pressure", "noise", "distortion", "fingerGap", "moisture", "partialContact", "unevenPressure", \
        "smudge", "population"

// Reads one press. Without "at" it is anchored to Ended.
Control parseControl(const json& j, const std::string& path) {
    Obj o(j, path, {"at", "delayMs", "button", "pedal", "holdMs", "acquisition"});
    Control c;
    std::string at = o.has("at") ? o.text("at", 16) : "ended";
    if (at == "load")
        c.anchor = Control::Anchor::Load;
    else if (at == "start")
        c.anchor = Control::Anchor::Start;
    else if (at == "preview")
        c.anchor = Control::Anchor::Preview;
    else if (at == "capture")
        c.anchor = Control::Anchor::Capture;
    else if (at == "ended")
        c.anchor = Control::Anchor::Ended;
    else
        fail(o.at("at"), "must be \"load\", \"start\", \"preview\", \"capture\" or \"ended\"");
    if (o.has("delayMs")) c.delayMs = o.number("delayMs", 0, 3600000);
    const bool button = o.has("button"), pedal = o.has("pedal");
    // Equal flags mean that both keys or neither were given, and both cases are refused.
    if (button == pedal) fail(path, "needs exactly one of \"button\" and \"pedal\"");
    if (button) {
        c.kind = Control::Kind::Button;
        c.button = static_cast<int>(o.integer("button", 1, 255));
        if (o.has("holdMs")) fail(o.at("holdMs"), "only for the pedal");
    } else {
        c.kind = Control::Kind::Pedal;
        // Only the press is described; its length comes from holdMs, 300 when not given. A false
        // value would describe no press at all.
        if (!o.boolean("pedal")) fail(o.at("pedal"), "must be true (a press)");
        c.holdMs = o.has("holdMs") ? o.number("holdMs", 1, 3600000) : 300;
    }
    if (o.has("acquisition")) c.acquisition = static_cast<int>(o.integer("acquisition", 0, 1000000));
    // Checked after both keys are read, as the rule ties them together. Giving acquisition 0
    // explicitly is still accepted.
    if (c.anchor == Control::Anchor::Load && c.acquisition != 0)
        fail(o.at("acquisition"), "a press after load belongs to no acquisition");
    return c;
}

}  // namespace

// An object without its own entry uses the subject's presentation. An entry is already complete,
// because parsing copied the subject into it, so no merging is needed here. The reference points
// into this Scenario and must not outlive it.
const Presentation& Scenario::presentation(int objectId) const {
    auto it = objects.find(objectId);
    return it == objects.end() ? subject : it->second;
}

// The comparison is between a string_view and a C string, so it compares contents and not
// pointers.
bool isOperationName(std::string_view name) {
    return std::any_of(std::begin(kOperations), std::end(kOperations), [&](const char* op) { return name == op; });
}

// The baseline for every parse, also usable without any scenario text. The order of the helper
// calls matters: defaultGeometry() needs ppi, and computeMaxImage() needs areas and sizes.
Scenario defaultScenario() {
    Scenario s;
    Device& d = s.device;
    d.model = param::kDefaultModel;
    d.name = param::kDefaultName;
    d.ppi = 500;
    d.features = param::kDefaultFeatures;
    d.areas = param::kDefaultAreas;
    d.scanOptions = param::kDefaultScanOptions;
    d.equipment = param::kDefaultEquipment;
    d.frameRate = param::kDefaultFrameRate;
    defaultGeometry(d);
    defaultObjectAreas(d);
    d.capabilities[0x20] = 0x4;
    computeMaxImage(d);

    s.personSeed = param::kPersonSeed;
    Presentation& p = s.subject;
    p.placeMs = param::kPlaceMs;
    p.previewMs = param::kPreviewMs;
    p.captureMs = param::kCaptureMs;
    p.rollMs = param::kRollMs;
    p.contrast = param::kContrast;
    p.palmCompleteness = param::kPalmCompleteness;
    p.artefactArea = param::kArtefactAreaMm2;
    p.pressure = param::kPressure;
    p.noise = param::kNoise;
    p.distortion = param::kDistortion;
    return s;
}

// Returns nullopt with the reason in error, or a scenario with error empty. The first fault ends
// the parse; since the scenario is built in a local, no partly filled one gets out.
std::optional<Scenario> parseScenario(std::string_view text, std::string& error) {
    error.clear();
    try {
        json j = json::parse(text.begin(), text.end());
        Obj top(j, "", {"timeScale", "device", "failures", "subject", "objects", "controls"});
        Scenario s = defaultScenario();
        // The lower bound lies above zero, so a scale of 0 is refused.
        if (top.has("timeScale")) s.timeScale = top.number("timeScale", 0.0001, 100);
        if (top.has("device")) s.device = parseDevice(top["device"]);
        if (top.has("failures")) {
            const json& list = arrayAt(top, "failures");
            for (size_t i = 0; i < list.size(); ++i) {
                std::string op;
                Failure f = parseFailure(list[i], "failures[" + std::to_string(i) + "]", op);
                // The map holds one failure per operation, so a repeat is reported instead of
                // silently replacing the first.
                if (s.failures.count(op)) fail("failures[" + std::to_string(i) + "]", "second failure for " + op);
                s.failures[op] = f;
            }
        }
        if (top.has("subject")) {
            // Accepts the person's own keys as well as the presentation keys. Object entries take
            // only the latter, so "personSeed" under an object is an unknown key.
            Obj o(top["subject"], "subject",
                  {"personSeed", "missingFingers", "bandagedFingers", "lightFingers", "swappedHands",
                   QORVSIM_PRESENTATION_KEYS});
            // Seeds stop at INT64_MAX because integers are read through a signed 64-bit value.
            if (o.has("personSeed")) s.personSeed = static_cast<uint64_t>(o.integer("personSeed", 0, INT64_MAX));
            if (o.has("missingFingers")) s.missingFingers = fingerList(o["missingFingers"], o.at("missingFingers"), false);
            if (o.has("bandagedFingers"))
                s.bandagedFingers = fingerList(o["bandagedFingers"], o.at("bandagedFingers"), false);
            if (o.has("lightFingers")) s.lightFingers = fingerList(o["lightFingers"], o.at("lightFingers"), false);
            if (o.has("swappedHands")) s.swappedHands = o.boolean("swappedHands");
            parsePresentation(o, s.subject);
        }
        if (top.has("objects")) {
            const json& m = top["objects"];
            if (!m.is_object()) fail("objects", "must be an object");
            for (auto it = m.begin(); it != m.end(); ++it) {
                const std::string path = "objects." + it.key();
                int id = objectKey(it.key(), path);
                // Starts from the finished subject, which is why "subject" is handled first. With
                // a subject contrast of 90 and an object giving only "noise", that object keeps
                // contrast 90.
                Presentation p = s.subject;
                parsePresentation(Obj(it.value(), path, {QORVSIM_PRESENTATION_KEYS}), p);
                s.objects[id] = p;
            }
        }
        if (top.has("controls")) {
            const json& list = arrayAt(top, "controls");
            for (size_t i = 0; i < list.size(); ++i)
                s.controls.push_back(parseControl(list[i], "controls[" + std::to_string(i) + "]"));
        }
        return s;
    } catch (const json::parse_error& e) {
        error = std::string("not valid JSON: ") + e.what();
    } catch (const Fault& e) {
        error = e.what();
    } catch (const std::exception& e) {
        error = std::string("unreadable scenario: ") + e.what();
    }
    return std::nullopt;
}

}  // namespace qorv::sim
