/* qvfinimg: fingerprint image segmentation.
 *
 * QVFINIMG_ProcessImage splits a slap (several fingers in one image) into one
 * record and image per fingertip, names each finger from the hand's geometry
 * and says when the slap shows the other hand, a fingertip cut off by the image
 * border, or fingers that cannot be told apart. It also rates single-finger and
 * palm images. The analysis looks at ridge texture and ridge flow block by
 * block (0.4 mm blocks at 500 ppi), follows each finger down from its tip and
 * ends the fingertip at the crease below it, or where the contact ends.
 *
 * Memory: nothing beyond the caller's work buffer (QVFINIMG_WORK_BUFFER_SIZE
 * serves every image of a ten-print scanner) and, for 1000 ppi images, the
 * rotation buffer, into which the image is reduced to 500 ppi. Results are
 * deterministic. Calls may run on several threads at once; 1000 ppi calls take
 * turns on the one rotation buffer. */
#ifndef QVFINIMG_H
#define QVFINIMG_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(QVFINIMG_BUILDING)
#define QVFINIMG_API __attribute__((visibility("default")))
#else
#define QVFINIMG_API
#endif

/* Status codes. Callers must treat any other non-zero value as a failure too. */
#define QVFINIMG_OK 0
#define QVFINIMG_PARAMETER_ERROR 1
#define QVFINIMG_UNAVAILABLE_OPTION 2
#define QVFINIMG_INSUFFICIENT_MEMORY 3

/* Object codes. */
#define QVFINIMG_LEFT_FOUR 1      /* left four fingers */
#define QVFINIMG_RIGHT_FOUR 2     /* right four fingers */
#define QVFINIMG_TWO_THUMBS 3     /* both thumbs (also both index fingers) */
#define QVFINIMG_SINGLE 4         /* one finger, or a palm without its own code */
#define QVFINIMG_LEFT_TWO 5       /* left middle and index */
#define QVFINIMG_RIGHT_TWO 6      /* right index and middle */
#define QVFINIMG_PALM_7 7         /* palm images with their own models */
#define QVFINIMG_PALM_8 8
#define QVFINIMG_PALM_9 9
#define QVFINIMG_PALM_10 10

/* Option bits. */
#define QVFINIMG_OPT_ENHANCE 0x1u       /* may rewrite the input image in place */
#define QVFINIMG_OPT_SLAP_EXTRA 0x2u    /* slaps only; accepted, changes nothing in this build */
#define QVFINIMG_OPT_SINGLE 0x4u        /* single images, with QVFINIMG_OPT_ENHANCE; accepted, changes nothing */
#define QVFINIMG_OPT_PALM_QUALITY 0x8u  /* palms: compute a score */
#define QVFINIMG_OPT_1000DPI 0x10u      /* the image comes from a 1000 ppi device */
#define QVFINIMG_KNOWN_OPTIONS 0x1Fu

/* Verdict bits. */
#define QVFINIMG_VERDICT_HAND_MIXUP 0x1u
#define QVFINIMG_VERDICT_INCOMPLETE 0x2u
#define QVFINIMG_VERDICT_AMBIGUOUS 0x4u

/* Hand and finger codes. */
#define QVFINIMG_HAND_NONE 0
#define QVFINIMG_HAND_LEFT 1
#define QVFINIMG_HAND_RIGHT 2
#define QVFINIMG_FINGER_NONE 0 /* 1 thumb, 2 index, 3 middle, 4 ring, 5 little */
#define QVFINIMG_FINGER_LITTLE 5

#define QVFINIMG_MAX_SEGMENTS 4
#define QVFINIMG_MAX_SIDE 10000
/* Working memory the caller reserves once and passes with every call. */
#define QVFINIMG_WORK_BUFFER_SIZE 20763207

/* One segment, written by QVFINIMG_ProcessImage; 56 bytes. `image` is set by the
 * caller to a buffer of segmentWidth x segmentHeight bytes that receives the
 * segment's 8-bit image. The box is stored left, right, top, bottom. With 8-byte
 * pointers the pointer takes the place of the reserved word, so the record keeps
 * its size and `inclination` keeps its offset. */
typedef struct QVFINIMG_SegmentRecord {
    unsigned char* image;
    int32_t centerX; /* centre of the box; box and centre in the request's pixels */
    int32_t centerY;
    int32_t score; /* 0..100, 100 best */
    int32_t hand;
    int32_t finger;
    int32_t left;
    int32_t right;
    int32_t top;
    int32_t bottom;
    uint32_t patternValidity;     /* 0..100: share of the fingertip with a valid ridge pattern */
    uint32_t patternCompleteness; /* 0..100: share of the fingertip inside the image and in contact */
#if UINTPTR_MAX == 0xFFFFFFFFu
    int32_t reserved;
#endif
    int32_t inclination; /* degrees, the finger's axis against the vertical; > 0 leans right at the top */
} QVFINIMG_SegmentRecord;

/* A finger the caller expects, with a point on it (manual segmentation). */
typedef struct QVFINIMG_ExpectedFinger {
    int32_t x;
    int32_t y;
    int32_t hand;
    int32_t finger;
} QVFINIMG_ExpectedFinger;

/* Segments `image` (width x height 8-bit grey, row-major, `width` bytes per row).
 *
 * objectCode: one of the QVFINIMG_ object codes. options: QVFINIMG_OPT_ bits.
 * records: QVFINIMG_MAX_SEGMENTS records for slaps, each with its image buffer
 * of segmentWidth x segmentHeight bytes; one record for single images, whose
 * image may be null. Each segment image is the fingertip's surroundings centred
 * on the record's centre, white where the image ends and where other fingers
 * lie. found, verdict: out, the number of segments and the verdict bits (both
 * set to 0 before any work). expected: null for automatic segmentation, else
 * expectedCount (1..QVFINIMG_MAX_SEGMENTS) fingers, each with a point on it in
 * image pixels: each gives the finger found there, named as given, in the
 * order given. Where the automatic pass found no finger, the skin around the
 * point is looked at again with a lower threshold, so a print too light to be
 * found alone (pale, faint ridges that still flow) gives its fingertip; a
 * point on skin that is no finger of its own gives a fingertip of common size
 * around it. A point on the empty platen, on noise or on a smooth blot (a
 * bandage) gives no record. With null the count is ignored. workBuffer:
 * QVFINIMG_WORK_BUFFER_SIZE bytes serve any image up to 4000 x 5000 at 500
 * ppi; less may do for smaller images.
 *
 * Slaps: one record per finger found, left to right; a finger that is absent
 * (amputated, bandaged, lifted) gives no record and no verdict, and the others
 * keep their names. Verdicts: QVFINIMG_VERDICT_HAND_MIXUP when the geometry is
 * the other hand's (tip heights, sizes and spacing; thumbs that lean apart
 * instead of towards each other), QVFINIMG_VERDICT_INCOMPLETE when a fingertip
 * is cut off by the image border, QVFINIMG_VERDICT_AMBIGUOUS when there are
 * more fingers than the object has or fingers touch so that they cannot be
 * parted. Manual segmentation gives no verdict. Single images and palms give
 * one record for the print (found 0 when there is none); palms are scored only
 * with QVFINIMG_OPT_PALM_QUALITY (else score 0). Score 0..100 (100 best): the
 * clarity of the ridges over the fingertip. QVFINIMG_OPT_ENHANCE sets the
 * platen around the skin (and around faint fingertips placed by the caller's
 * points) to white in `image`. QVFINIMG_OPT_1000DPI: the image is 1000 ppi;
 * every result is in its pixels.
 *
 * Returns QVFINIMG_OK; QVFINIMG_PARAMETER_ERROR for a null or out-of-range
 * argument, a slap record without image buffer or an expected finger with an
 * unknown hand or finger code; QVFINIMG_UNAVAILABLE_OPTION for an unknown option
 * bit or a request this build cannot serve (at present every valid request);
 * QVFINIMG_INSUFFICIENT_MEMORY when the work buffer is too small, or when
 * QVFINIMG_OPT_1000DPI is set and the rotation buffer is missing or smaller than
 * QVFINIMG_RotationBufferSize(width, height). */
QVFINIMG_API int QVFINIMG_ProcessImage(unsigned char* image, int width, int height,
                                       int objectCode, uint32_t options,
                                       QVFINIMG_SegmentRecord* records, int segmentWidth,
                                       int segmentHeight, int* found, uint32_t* verdict,
                                       const QVFINIMG_ExpectedFinger* expected,
                                       int expectedCount, void* workBuffer,
                                       int workBufferSize);

/* Hands the library the caller's rotation buffer for 1000 ppi processing; the
 * caller keeps owning it and must call QVFINIMG_SetRotationBuffer(NULL, 0)
 * before releasing it. One buffer serves the whole process (one session at a
 * time). Returns QVFINIMG_OK, or QVFINIMG_PARAMETER_ERROR for a negative size or
 * a null buffer with a non-zero size (the previous buffer is then kept). */
QVFINIMG_API int QVFINIMG_SetRotationBuffer(void* buffer, int size);

/* Bytes of rotation buffer needed for a maximum image of width x height:
 * ceil(width x height x 3.3); 0 for sizes outside 1..QVFINIMG_MAX_SIDE. */
QVFINIMG_API int QVFINIMG_RotationBufferSize(int width, int height);

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
#include <cstddef>
static_assert(sizeof(QVFINIMG_SegmentRecord) == 56, "segment record layout is fixed");
static_assert(offsetof(QVFINIMG_SegmentRecord, inclination) == 52, "inclination is at 52");
static_assert(offsetof(QVFINIMG_SegmentRecord, patternValidity) + 4 ==
                  offsetof(QVFINIMG_SegmentRecord, patternCompleteness),
              "pattern fields are adjacent");
static_assert(sizeof(QVFINIMG_ExpectedFinger) == 16, "expected finger layout is fixed");
#else
_Static_assert(sizeof(QVFINIMG_SegmentRecord) == 56, "segment record layout is fixed");
_Static_assert(sizeof(QVFINIMG_ExpectedFinger) == 16, "expected finger layout is fixed");
#endif

#endif /* QVFINIMG_H */
