/*
 * Turns the acquisition results into report.json for programs and index.html for people, both in
 * the folder given by the caller. The two writers walk the same ObjectResult list and share the
 * result texts. Numbers go into the JSON raw, while the page words them through the small helpers.
 * main calls writeReport first and writeIndexPage only if that succeeded, and when the session did
 * not open it writes the JSON alone. The output folder must exist already, as neither writer
 * creates it.
 */
#include "DemoReport.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <nlohmann/json.hpp>

namespace demo {

// Returns string literals, so the caller has nothing to free. A code outside 0 to 4 still gets a
// text, which lets both writers use the result without a check.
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
    // IDs 1 to 5 are the right hand from thumb to little finger, 6 to 10 the left. ID 7 is above 5
    // and (7 - 1) % 5 is 1, which gives "Flat left index".
    if (id >= 1 && id <= 10) return std::string("Flat ") + hand(id) + " " + fingers[(id - 1) % 5];
    // The rolled fingers repeat the flat order ten higher. ID 18 becomes 8 for the hand and (18 -
    // 11) % 5 = 2 for the finger, which gives "Rolled left middle".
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
    // An ID without a name, such as 32, keeps its number so that it can still be told apart in the
    // report.
    default: return "Object " + std::to_string(id);
    }
}

bool writeReport(const std::string& outDir, const std::string& version,
                 const std::vector<ObjectResult>& results, std::string& error,
                 const SessionFailure* sessionFailure) {
    // Made an array explicitly, so that an empty result list is written as [] and not as null.
    nlohmann::json objects = nlohmann::json::array();
    for (const auto& r : results) {
        // These keys are there for every object. A quality of 254 stays a number here, where the
        // page shows "--".
        nlohmann::json o = {
            {"objectId", r.objectId}, {"name", r.name},
            {"result", r.result}, {"resultText", resultText(r.result)},
            {"width", r.width}, {"height", r.height},
            {"quality", {{"nfiq", r.nfiq}, {"score", r.score}}},
            {"unavailabilityReason", r.unavailabilityReason},
            {"seconds", r.seconds}, {"screenshots", r.screenshots},
        };
        // From here on a key is left out when it has no content, so a reader of the JSON must test
        // for it first.
        if (!r.verdict.empty()) o["verdict"] = r.verdict;
        if (!r.skipReason.empty()) o["skipReason"] = r.skipReason;
        if (!r.operatorActions.empty()) o["operator"] = r.operatorActions;
        if (!r.image.empty()) o["image"] = r.image;
        if (r.result == 1) o["lastError"] = {{"code", r.errorCode}, {"text", r.errorText}};
        if (!r.segments.empty()) {
            nlohmann::json segs = nlohmann::json::array();
            for (const auto& s : r.segments) {
                // The index stays zero-based in the JSON; the page shows it plus one.
                nlohmann::json seg = {{"index", s.index}, {"present", s.present},
                                      {"box", {s.left, s.top, s.right, s.bottom}},
                                      {"reason", s.reason}, {"quality", s.quality}};
                if (!s.image.empty()) seg["image"] = s.image;
                segs.push_back(seg);
            }
            o["segments"] = segs;
        }
        objects.push_back(o);
    }
    nlohmann::json doc = {{"library", "QORVGUI"}, {"version", version}, {"objects", objects}};
    // The session key appears only when opening failed. Its absence tells a reader that the
    // session did open, even if the object list is empty.
    if (sessionFailure)
        doc["session"] = {{"opened", false},
                          {"lastError", {{"code", sessionFailure->code}, {"text", sessionFailure->text}}}};
    std::ofstream f(outDir + "/report.json");
    f << doc.dump(2) << "\n";
    // A stream that could not be opened ignores the write and stays failed, so this one test
    // covers opening as well.
    if (!f) {
        error = "cannot write " + outDir + "/report.json";
        return false;
    }
    return true;
}

// Works in a single pass, so the ampersands of the entities it inserts are not escaped again. Both
// kinds of quote are replaced because the result also goes into attributes. A carriage return is
// dropped and a line feed becomes a break: "a\r\nb" gives "a<br>b".
std::string htmlEscape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        case '\r': break;
        case '\n': out += "<br>"; break;
        default: out += c;
        }
    }
    return out;
}

namespace {

std::string qualityText(const ObjectResult& r) {
    // 254 is the initial value of both quality fields; it and anything above are shown as no
    // value.
    auto one = [](int v) { return v >= 254 ? std::string("--") : std::to_string(v); };
    return "NFIQ " + one(r.nfiq) + ", score " + one(r.score);
}

std::string reasonText(int reason) {
    switch (reason) {
    // -1 is the initial value, meaning no reason. The empty text makes writeIndexPage leave out
    // the row.
    case -1: return "";
    case 1: return "amputated";
    case 2: return "bandaged or unprintable";
    default: return "reason " + std::to_string(reason);
    }
}

// A segment box as a frame over the accepted image, in percent of its size so
// that it follows the picture at any width.
std::string boxOverlay(const ObjectResult& r, const SegmentResult& s) {
    // Besides hiding fingers that were not found, this keeps pct from dividing by zero and gives
    // its clamp a valid range.
    if (!s.present || r.width <= 0 || r.height <= 0) return "";
    const auto pct = [](int v, int whole) {
        char buf[16];
        // An edge outside the image is pulled back to its border: with a width of 800, 200 gives
        // 25.00%, -1 gives 0.00% and 900 gives 100.00%.
        std::snprintf(buf, sizeof buf, "%.2f%%", 100.0 * std::clamp(v, 0, whole) / whole);
        return std::string(buf);
    };
    return "<div class=\"box\" style=\"left:" + pct(s.left, r.width) + ";top:" + pct(s.top, r.height) +
           ";width:" + pct(s.right - s.left, r.width) + ";height:" + pct(s.bottom - s.top, r.height) +
           "\"><span>" + std::to_string(s.index + 1) + "</span></div>";
}

// The class names must match the markup written below. The .accepted block is positioned so that
// the percentages of a .box inside it refer to the picture and not to the page.
const char* kStyle = R"(body { font-family: "Liberation Sans", Arial, sans-serif; margin: 24px; color: #111; background: #fafafa; }
h1 { font-size: 22px; } h2 { font-size: 18px; margin: 0 0 6px; }
section { background: #fff; border: 1px solid #ccc; border-radius: 6px; padding: 12px 16px; margin: 0 0 18px; }
.facts { margin: 0 0 10px; } .facts dt { font-weight: bold; float: left; clear: left; width: 120px; }
.facts dd { margin: 0 0 2px 130px; }
.result-0 { color: #0a6b16; } .result-1 { color: #b00000; } .result-2, .result-3 { color: #8a5a00; }
figure { display: inline-block; vertical-align: top; margin: 0 14px 10px 0; }
figure img { display: block; max-width: 520px; max-height: 500px; border: 1px solid #999; }
figcaption { font-size: 13px; color: #444; margin-top: 3px; }
.accepted { position: relative; display: inline-block; }
.accepted img { max-height: 420px; }
.box { position: absolute; border: 2px dashed #1565c0; box-sizing: border-box; }
.box span { position: absolute; left: 2px; top: 0; font: bold 12px sans-serif; color: #fff; background: #1565c0; padding: 0 3px; }
table { border-collapse: collapse; font-size: 13px; } td, th { border: 1px solid #bbb; padding: 2px 8px; text-align: right; }
)";

}  // namespace

bool writeIndexPage(const std::string& outDir, const std::string& version,
                    const std::vector<ObjectResult>& results, std::string& error) {
    // The page is built in memory first, and the file is opened only once it is complete.
    std::ostringstream h;
    h << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      << "<title>QORVGUI demo " << htmlEscape(version) << "</title>\n<style>\n" << kStyle << "</style>\n</head>\n<body>\n"
      << "<h1>QORVGUI " << htmlEscape(version) << ": what the demo acquired</h1>\n"
      << "<p>Each object as the operator saw it during the live preview and once evaluated, and what the host "
         "received. The same data is in <a href=\"report.json\">report.json</a>.</p>\n";
    for (const auto& r : results) {
        // The result code becomes part of a class name, which picks the colour from kStyle; codes
        // 0 to 3 have one there.
        h << "<section id=\"object-" << r.objectId << "\">\n<h2>" << htmlEscape(r.name) << " (object " << r.objectId
          << ")</h2>\n<dl class=\"facts\">\n"
          << "<dt>Result</dt><dd class=\"result-" << r.result << "\">" << htmlEscape(resultText(r.result)) << "</dd>\n";
        if (!r.skipReason.empty()) h << "<dt>Skipped</dt><dd>" << htmlEscape(r.skipReason) << "</dd>\n";
        for (const auto& action : r.operatorActions)
            h << "<dt>Operator</dt><dd>" << htmlEscape(action) << "</dd>\n";
        if (!r.verdict.empty()) h << "<dt>Verdict</dt><dd>" << htmlEscape(r.verdict) << "</dd>\n";
        h << "<dt>Quality</dt><dd>" << htmlEscape(qualityText(r)) << "</dd>\n";
        // The width stays 0 when main could not get the image size, and the row is then left out.
        if (r.width > 0) h << "<dt>Image size</dt><dd>" << r.width << " &times; " << r.height << "</dd>\n";
        if (!reasonText(r.unavailabilityReason).empty())
            h << "<dt>Unavailable</dt><dd>" << htmlEscape(reasonText(r.unavailabilityReason)) << "</dd>\n";
        if (r.result == 1)
            h << "<dt>Last error</dt><dd>" << htmlEscape(r.errorText) << " (code " << r.errorCode << ")</dd>\n";
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.1f s", r.seconds);
        h << "<dt>Time</dt><dd>" << seconds << "</dd>\n</dl>\n";
        for (const auto& shot : r.screenshots) {
            // The file name alone decides the caption. main saves "23-preview.png" and
            // "23-evaluated.png"; a name without "-preview" counts as evaluated, so the two places
            // must agree.
            const bool preview = shot.find("-preview") != std::string::npos;
            h << "<figure><img src=\"" << htmlEscape(shot) << "\" alt=\"" << htmlEscape(r.name)
              << (preview ? " during the live preview" : " once evaluated") << "\"><figcaption>"
              << (preview ? "Live preview" : "Evaluated") << "</figcaption></figure>\n";
        }
        if (!r.image.empty()) {
            h << "<figure><div class=\"accepted\"><img src=\"" << htmlEscape(r.image) << "\" alt=\"Accepted image of "
              << htmlEscape(r.name) << "\">";
            // The boxes have to be written inside the .accepted block, next to the image they are
            // measured against.
            for (const auto& s : r.segments) h << boxOverlay(r, s);
            h << "</div><figcaption>Accepted image as the host received it</figcaption></figure>\n";
        }
        // Kept apart from the image, because a skipped slap has no accepted image but can still
        // have segments carrying the operator's reasons.
        if (!r.segments.empty()) {
            h << "<table>\n<tr><th>Segment</th><th>Found</th><th>Box (left, top, right, bottom)</th><th>Quality</th>"
                 "<th>Unavailable</th></tr>\n";
            for (const auto& s : r.segments)
                h << "<tr><td>" << s.index + 1 << "</td><td>" << (s.present ? "yes" : "no") << "</td><td>" << s.left
                  << ", " << s.top << ", " << s.right << ", " << s.bottom << "</td><td>"
                  << (s.quality >= 254 ? std::string("--") : std::to_string(s.quality)) << "</td><td>"
                  << htmlEscape(reasonText(s.reason)) << "</td></tr>\n";
            h << "</table>\n";
        }
        h << "</section>\n";
    }
    h << "</body>\n</html>\n";
    std::ofstream f(outDir + "/index.html");
    f << h.str();
    if (!f) {
        error = "cannot write " + outDir + "/index.html";
        return false;
    }
    return true;
}

}  // namespace demo
