#pragma once
// What a request and its windows need from the session that runs them: the
// last-error record, the ports of the outside libraries, the device's state and
// the session's marks. The session implements it; nothing below the session
// reaches the session's module itself.
#include <cstdint>
#include <string>
#include <string_view>

namespace qorv {

class ScannerPort;
class SegmenterPort;
class QualityPort;
class BeeperPort;
class MinutiaePort;
class MatcherPort;
class ReferenceMinutiae;
struct SlapMarks;

class TRequestSession {
public:
    virtual ~TRequestSession() = default;

    // The last-error record.
    virtual void report(int code, std::u16string text) = 0;
    virtual void reportScannerError(std::string_view operation, int status) = 0;

    virtual ScannerPort& scanner() = 0;
    virtual SegmenterPort& segmenter() = 0;
    virtual QualityPort& quality() = 0;
    virtual BeeperPort& beeper() = 0;
    virtual MinutiaePort& minutiae() = 0;
    virtual MatcherPort& matcher() = 0;

    // Device features of the session's scanner (feature:: bits).
    virtual uint32_t deviceFeatures() const = 0;
    // The host's product name, else the scanner's model name.
    virtual std::u16string windowCaption() const = 0;
    virtual int minWindowHeight() = 0;
    virtual bool compactLayout() = 0;
    // Slaps accepted in this session under the sequence check.
    virtual SlapMarks& slapMarks() = 0;
    // Reference minutiae of the slaps accepted in this session under the
    // sequence check, for the rolled fingers that follow.
    virtual ReferenceMinutiae& referenceMinutiae() = 0;
};

}  // namespace qorv
