/* qvmatcher: comparison of two fingerprint minutiae sets (qvminutiae.h).
 *
 * boz_direct_call scores how well a probe set and a reference set come from the
 * same finger. The comparison does not depend on where the finger lay or how it
 * was turned (any rotation), bears the skin's stretch between a flat and a
 * rolled impression, and needs only the part the two impressions share (a
 * finger of a slap against its rolled print).
 *
 * Scores: sets of different fingers mostly score 5 to 20, sets of the same
 * finger well above 40; 24 is a sensible line between a low and an acceptable
 * score. The score is 0 when either set has fewer than 3 minutiae.
 *
 * The matcher keeps no state: calls may be made from any thread at the same
 * time, and the same two sets always give the same score. It only reads the
 * sets; any set laid out as in qvminutiae.h can be compared, also one a host
 * built itself. */
#ifndef QVMATCHER_H
#define QVMATCHER_H

#include "qvminutiae.h"

#ifdef __cplusplus
extern "C" {
#endif

#if defined(QVMATCHER_BUILDING)
#define QVMATCHER_API __attribute__((visibility("default")))
#else
#define QVMATCHER_API
#endif

/* Failures of boz_direct_call: negative values. */
#define QVB_ERR_NULL_SET (-1)      /* probe or reference is null */
#define QVB_ERR_MAX_MINUTIAE (-2)  /* max_minutiae outside 3..QVB_MAX_MINUTIAE */
#define QVB_ERR_COUNT (-3)         /* count negative, or list null for a count above 0 */
#define QVB_ERR_POSITION (-4)      /* a minutia's x or y outside 0..QVM_MAX_SIDE - 1 */
#define QVB_ERR_ANGLE (-5)         /* a minutia's angle outside 0..359 */
#define QVB_ERR_TYPE (-6)          /* a minutia's type is neither ending nor bifurcation */
#define QVB_ERR_QUALITY (-7)       /* a minutia's quality outside 0..100 */
#define QVB_ERR_NO_MEMORY (-8)     /* working memory could not be reserved */

/* Largest max_minutiae. */
#define QVB_MAX_MINUTIAE 1000

/* Compares `probe` with `reference` and returns the match score (0 or more), or
 * a negative QVB_ERR_ code. Of each set at most `max_minutiae` minutiae take
 * part, those of the highest quality (200 is the usual value). Both sets are
 * checked in full before any work; a set with count 0 is valid. */
QVMATCHER_API int boz_direct_call(int max_minutiae, const qvm_minutiae* probe, const qvm_minutiae* reference);

/* Text of a failure code, for logs; never null. */
QVMATCHER_API const char* qvb_status_text(int status);

#ifdef __cplusplus
}
#endif

#endif /* QVMATCHER_H */
