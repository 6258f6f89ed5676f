// The C entry points of libqvnfiq.
#include <new>

#include "Quality.h"
#include "qvnfiq.h"

extern "C" {

// Arguments are checked in the order nulls, size, flags, and the first failure decides the code.
// The pixels are passed on by pointer, so the caller's buffer must stay valid until the call
// returns.
QVNFIQ_API int QVNFIQ_GetImageQuality(const unsigned char* image, int width, int height,
                                      int* quality, int flags) {
    if (image == nullptr || quality == nullptr) return QVNFIQ_ERR_NULL_ARGUMENT;
    if (width < 1 || height < 1 || width > QVNFIQ_MAX_SIDE || height > QVNFIQ_MAX_SIDE)
        return QVNFIQ_ERR_IMAGE_SIZE;
    if (flags != 0) return QVNFIQ_ERR_FLAGS;
    // The assignment runs after rateImage has returned, so running out of memory inside it leaves
    // *quality as it was.
    try {
        *quality = qvnfiq::rateImage({image, width, height}).nfiq;
    } catch (const std::bad_alloc&) {
        return QVNFIQ_ERR_NO_MEMORY;
    }
    return QVNFIQ_OK;
}

QVNFIQ_API const char* QVNFIQ_StatusText(int status) {
    switch (status) {
        case QVNFIQ_OK: return "success";
        case QVNFIQ_ERR_NULL_ARGUMENT: return "image or quality is null";
        case QVNFIQ_ERR_IMAGE_SIZE: return "image width or height out of range";
        case QVNFIQ_ERR_FLAGS: return "flags must be 0";
        case QVNFIQ_ERR_NO_MEMORY: return "not enough memory";
        default: return "unknown status";
    }
}

}  // extern "C"
