// The C entry points of libqvmatcher.
#include <new>

#include "Match.h"
#include "Validate.h"
#include "qvmatcher.h"

extern "C" {

// The order of the checks decides which code comes back when several things are wrong: a fault in
// the probe hides one in the reference.
QVMATCHER_API int boz_direct_call(int max_minutiae, const qvm_minutiae* probe, const qvm_minutiae* reference) {
    if (probe == nullptr || reference == nullptr) return QVB_ERR_NULL_SET;
    // With fewer than 3 minutiae matchScore can only return 0, so a smaller limit is refused.
    if (max_minutiae < 3 || max_minutiae > QVB_MAX_MINUTIAE) return QVB_ERR_MAX_MINUTIAE;
    if (const int fault = qvmatcher::validateSet(probe); fault != 0) return fault;
    if (const int fault = qvmatcher::validateSet(reference); fault != 0) return fault;
    // The matcher's working vectors may grow here, and a failed allocation must not leave a C
    // entry point as an exception.
    try {
        return qvmatcher::matchSets(*probe, *reference, max_minutiae);
    } catch (const std::bad_alloc&) {
        return QVB_ERR_NO_MEMORY;
    }
}

QVMATCHER_API const char* qvb_status_text(int status) {
    if (status >= 0) return "match score";
    switch (status) {
        case QVB_ERR_NULL_SET: return "probe or reference set is null";
        case QVB_ERR_MAX_MINUTIAE: return "max_minutiae out of range";
        case QVB_ERR_COUNT: return "set count negative or list missing";
        case QVB_ERR_POSITION: return "minutia position out of range";
        case QVB_ERR_ANGLE: return "minutia angle out of range";
        case QVB_ERR_TYPE: return "minutia type unknown";
        case QVB_ERR_QUALITY: return "minutia quality out of range";
        case QVB_ERR_NO_MEMORY: return "not enough memory";
        // A negative value outside the list, such as -9, still gets a text.
        default: return "unknown status";
    }
}

}  // extern "C"
