/* qvnfiq: fingerprint image quality on the NFIQ scale, 1 (best) .. 5 (worst).
 *
 * A class predicts how well the print will match. The measure finds the
 * fingerprint area of a 500 ppi 8-bit grey image, rates the clarity of the
 * ridge flow block by block (orientation certainty, share of the grey
 * variation the ridge profile explains, ridge contrast, a believable and
 * consistent ridge period), and predicts from the usable area and the share of
 * high-quality blocks the genuine score a matcher would give the print. The
 * classes are bands of that prediction; thick or thin ridges that stay clear
 * are not punished. A blank or unusable image rates 5.
 *
 * The library keeps no state: every call works only on its arguments and may be
 * made from any thread at the same time as others. Results are deterministic. */
#ifndef QVNFIQ_H
#define QVNFIQ_H

#ifdef __cplusplus
extern "C" {
#endif

#if defined(QVNFIQ_BUILDING)
#define QVNFIQ_API __attribute__((visibility("default")))
#else
#define QVNFIQ_API
#endif

/* Status codes of QVNFIQ_GetImageQuality. */
#define QVNFIQ_OK 0
#define QVNFIQ_ERR_NULL_ARGUMENT 1 /* image or quality is null */
#define QVNFIQ_ERR_IMAGE_SIZE 2    /* width or height outside 1..QVNFIQ_MAX_SIDE */
#define QVNFIQ_ERR_FLAGS 3         /* flags is not 0 */
#define QVNFIQ_ERR_NO_MEMORY 4     /* working memory could not be reserved */

/* Largest accepted width and height, in pixels. */
#define QVNFIQ_MAX_SIDE 8192

/* Quality classes written through `quality`. */
#define QVNFIQ_BEST 1
#define QVNFIQ_WORST 5

/* Rates `image` (width x height 8-bit grey pixels, row-major, `width` bytes per
 * row, 500 ppi) and writes 1..5 to *quality. `flags` is reserved and must be 0.
 * Returns QVNFIQ_OK, or one of the QVNFIQ_ERR_ codes; on an error *quality is
 * left unchanged. An image too small to hold one analysis block, blank or with
 * no ridge structure is not an error: it rates 5. */
QVNFIQ_API int QVNFIQ_GetImageQuality(const unsigned char* image, int width, int height,
                                      int* quality, int flags);

/* Text of a status code, for logs; never null. */
QVNFIQ_API const char* QVNFIQ_StatusText(int status);

#ifdef __cplusplus
}
#endif

#endif /* QVNFIQ_H */
