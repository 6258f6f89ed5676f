/*
 * Passes both minutiae sets to boz_direct_call and returns its integer result unchanged.
 */
#include "platform/ports/QvmatcherMatcher.h"

#include "qvmatcher.h"

namespace qorv {

int QvmatcherMatcher::bozDirectCall(int maxMinutiae, const MinutiaeSet* probe, const MinutiaeSet* reference) {
    return boz_direct_call(maxMinutiae, probe, reference);
}

}  // namespace qorv
