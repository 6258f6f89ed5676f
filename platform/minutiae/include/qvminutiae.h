/* qvminutiae: minutiae detection in 8-bit grey fingerprint images.
 *
 * get_minutiae finds the ridge endings and bifurcations of an image and hands
 * back a minutiae set that the caller owns and releases with free_minutiae. The
 * matcher (qvmatcher.h) compares two such sets.
 *
 * The extractor works at 19.68 pixels per millimetre (500 ppi); images at other
 * resolutions are resampled to it internally and the positions are reported in
 * the image's own pixels. It keeps no state between calls: calls may be made
 * from any thread at the same time, and the same image always gives the same
 * set.
 *
 * A minutiae set is plain data that a host may read (and build itself, for the
 * matcher):
 *   count       number of entries in `list`, 0 or more
 *   list[i].x   column of the minutia, 0 = the image's left edge
 *   list[i].y   row of the minutia, 0 = the image's top row
 *   list[i].angle    direction in whole degrees, 0..359, anticlockwise as seen
 *               on screen from the direction of increasing x (90 = up). An
 *               ending points along its ridge into the ridge; a bifurcation
 *               points along its two branches, away from the single stem.
 *   list[i].type     QVM_RIDGE_ENDING or QVM_BIFURCATION
 *   list[i].quality  1 (doubtful) .. 99 (clear ridges all around)
 * Entries are ordered by row, then column. */
#ifndef QVMINUTIAE_H
#define QVMINUTIAE_H

#ifdef __cplusplus
extern "C" {
#endif

#if defined(QVMINUTIAE_BUILDING)
#define QVMINUTIAE_API __attribute__((visibility("default")))
#else
#define QVMINUTIAE_API
#endif

/* Minutia types. */
#define QVM_RIDGE_ENDING 1
#define QVM_BIFURCATION 2

/* Status codes of get_minutiae: 0 on success, negative on failure. */
#define QVM_OK 0
#define QVM_ERR_NULL_ARGUMENT (-1) /* minutiae or image is null */
#define QVM_ERR_IMAGE_SIZE (-2)    /* width or height outside 1..QVM_MAX_SIDE */
#define QVM_ERR_DEPTH (-3)         /* depth is not 8 */
#define QVM_ERR_RESOLUTION (-4)    /* pixels per mm outside QVM_MIN_PPMM..QVM_MAX_PPMM */
#define QVM_ERR_NO_MEMORY (-5)     /* working memory could not be reserved */

#define QVM_MAX_SIDE 4096
/* Accepted resolutions: 250 to 1000 ppi. */
#define QVM_MIN_PPMM 9.8
#define QVM_MAX_PPMM 39.5

typedef struct qvm_minutia {
    int x;
    int y;
    int angle;
    int type;
    int quality;
} qvm_minutia;

typedef struct qvm_minutiae {
    int count;
    qvm_minutia* list;
} qvm_minutiae;

/* Finds the minutiae of `image` (width x height pixels, `width` bytes per row,
 * top row first, dark ridges on a light background) at `ppmm` pixels per
 * millimetre. `depth` is the bits per pixel and must be 8. On success stores a
 * new set in *minutiae (released with free_minutiae) and returns QVM_OK; an
 * image without a usable print gives a set with count 0. On failure returns a
 * negative QVM_ERR_ code and stores NULL in *minutiae (when minutiae is not
 * null). */
QVMINUTIAE_API int get_minutiae(qvm_minutiae** minutiae, const unsigned char* image, int width, int height,
                                int depth, double ppmm);

/* Releases a set returned by get_minutiae. NULL is ignored. */
QVMINUTIAE_API void free_minutiae(qvm_minutiae* minutiae);

/* Text of a status code, for logs; never null. */
QVMINUTIAE_API const char* qvm_status_text(int status);

#ifdef __cplusplus
}
#endif

#endif /* QVMINUTIAE_H */
