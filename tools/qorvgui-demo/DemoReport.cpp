#include "DemoReport.h"

#include <fstream>
#include <nlohmann/json.hpp>

namespace demo {

const char* resultText(int result) {
    switch (result) {
    case 0: return "accepted";
    case 1: return "failed";
    case 2: return "skipped";
    case 3: return "stopped";
    case 4: return "busy";
    default: return "unknown result";
    }
}

std::string objectName(int id) {
    static const char* const fingers[] = {"thumb", "index", "middle", "ring", "little"};
    auto hand = [](int finger) { return finger <= 5 ? "right" : "left"; };
    if (id >= 1 && id <= 10) return std::string("Flat ") + hand(id) + " " + fingers[(id - 1) % 5];
    if (id >= 11 && id <= 20) return std::string("Rolled ") + hand(id - 10) + " " + fingers[(id - 11) % 5];
    switch (id) {
    case 21: return "Two thumbs";
    case 22: return "Left four fingers";
    case 23: return "Right four fingers";
    case 24: return "Left two fingers";
    case 25: return "Right two fingers";
    case 26: return "Left upper palm";
    case 27: return "Right upper palm";
    case 28: return "Left lower palm";
    case 29: return "Right lower palm";
    case 30: return "Left writer's palm";
    case 31: return "Right writer's palm";
    case 33: return "Two indexes";
    default: return "Object " + std::to_string(id);
    }
}

bool writeReport(const std::string& outDir, const std::string& version,
                 const std::vector<ObjectResult>& results, std::string& error) {
    nlohmann::json objects = nlohmann::json::array();
    for (const auto& r : results) {
        nlohmann::json o = {
            {"objectId", r.objectId}, {"name", r.name},
            {"result", r.result}, {"resultText", resultText(r.result)},
            {"width", r.width}, {"height", r.height},
            {"quality", {{"nfiq", r.nfiq}, {"score", r.score}}},
            {"unavailabilityReason", r.unavailabilityReason},
            {"seconds", r.seconds}, {"screenshots", r.screenshots},
        };
        if (!r.image.empty()) o["image"] = r.image;
        if (r.result == 1) o["lastError"] = {{"code", r.errorCode}, {"text", r.errorText}};
        if (!r.segments.empty()) {
            nlohmann::json segs = nlohmann::json::array();
            for (const auto& s : r.segments)
                segs.push_back({{"index", s.index}, {"present", s.present},
                                {"box", {s.left, s.top, s.right, s.bottom}},
                                {"reason", s.reason}, {"quality", s.quality}});
            o["segments"] = segs;
        }
        objects.push_back(o);
    }
    nlohmann::json doc = {{"library", "QORVGUI"}, {"version", version}, {"objects", objects}};
    std::ofstream f(outDir + "/report.json");
    f << doc.dump(2) << "\n";
    if (!f) {
        error = "cannot write " + outDir + "/report.json";
        return false;
    }
    return true;
}

}  // namespace demo
