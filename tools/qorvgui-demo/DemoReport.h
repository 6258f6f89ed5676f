#pragma once
// What the demo records of each acquisition, and how it is written out.
#include <cstdint>
#include <string>
#include <vector>

namespace demo {

struct SegmentResult {
    int index = 0;
    bool present = false;
    int left = -1, top = -1, right = -1, bottom = -1;
    int reason = -1;
    int quality = 254;
    std::string image;  // file written for a present finger's segment image
};

struct ObjectResult {
    int objectId = 0;
    std::string name;
    int result = 0;
    int width = 0, height = 0;
    int nfiq = 254, score = 254;
    int unavailabilityReason = -1;
    double seconds = 0;
    std::string image;                // file written for an accepted image
    std::vector<std::string> screenshots;
    std::string verdict;              // the message line once the evaluation had ended
    std::vector<SegmentResult> segments;
    int errorCode = 0;
    std::string errorText;            // last error, for result 1
    std::string skipReason;           // why the unattended operator skipped it
    std::vector<std::string> operatorActions;  // what it did at the window
};

// Text of an acquisition result code as an operator reads it.
const char* resultText(int result);

// English name of a scanned object, for the progress lines and the report.
std::string objectName(int objectId);

// The session did not open: the library's last error.
struct SessionFailure {
    int code = 0;
    std::string text;
};

// Writes report.json into outDir; returns false with a message on failure.
bool writeReport(const std::string& outDir, const std::string& version,
                 const std::vector<ObjectResult>& results, std::string& error,
                 const SessionFailure* sessionFailure = nullptr);

// Writes index.html beside report.json: every object with its screenshots,
// accepted image (segment boxes drawn over it), segments, quality and verdict;
// a page with relative links only, so a browser opens it from the folder.
bool writeIndexPage(const std::string& outDir, const std::string& version,
                    const std::vector<ObjectResult>& results, std::string& error);

// Text made safe for HTML.
std::string htmlEscape(const std::string& text);

}  // namespace demo
