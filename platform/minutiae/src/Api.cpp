// The C entry points of libqvminutiae.
#include <cmath>
#include <new>

#include "Extract.h"
#include "qvminutiae.h"

namespace {

// Used below to turn the extractor's radians into whole degrees.
constexpr double pi = 3.14159265358979323846;

// A set and its entries live in one allocation, the entries right behind the
// set, so one delete releases both.
static_assert(sizeof(qvm_minutiae) % alignof(qvm_minutia) == 0);

qvm_minutiae* makeSet(const std::vector<qvminutiae::Minutia>& found) {
    // With no minutiae found, the block holds just the header.
    void* block = ::operator new(sizeof(qvm_minutiae) + sizeof(qvm_minutia) * found.size());
    auto* set = new (block) qvm_minutiae;
    auto* entries = reinterpret_cast<qvm_minutia*>(set + 1);
    set->count = static_cast<int>(found.size());
    // An empty set gets a null list, since entries would point just past the end of the block.
    set->list = found.empty() ? nullptr : entries;
    for (size_t i = 0; i < found.size(); ++i) {
        const qvminutiae::Minutia& m = found[i];
        qvm_minutia& e = *new (entries + i) qvm_minutia;
        e.x = m.x;
        e.y = m.y;
        // Image coordinates turn clockwise on screen; the set turns anticlockwise.
        int degrees = static_cast<int>(std::lround(-m.angle * 180 / pi)) % 360;
        // The remainder keeps the sign of its dividend, so negative angles are lifted by a full
        // turn. An angle of pi / 2, pointing down the image, gives -90 and is stored as 270.
        if (degrees < 0) degrees += 360;
        e.angle = degrees;
        e.type = m.type == qvminutiae::MinutiaType::Ending ? QVM_RIDGE_ENDING : QVM_BIFURCATION;
        e.quality = m.quality;
    }
    return set;
}

}  // namespace

extern "C" {

QVMINUTIAE_API int get_minutiae(qvm_minutiae** minutiae, const unsigned char* image, int width, int height,
                                int depth, double ppmm) {
    // This test must come first, because the next statement writes through the pointer. From there
    // on a rejected argument leaves the caller's pointer null.
    if (minutiae == nullptr) return QVM_ERR_NULL_ARGUMENT;
    *minutiae = nullptr;
    if (image == nullptr) return QVM_ERR_NULL_ARGUMENT;
    if (width < 1 || height < 1 || width > QVM_MAX_SIDE || height > QVM_MAX_SIDE) return QVM_ERR_IMAGE_SIZE;
    if (depth != 8) return QVM_ERR_DEPTH;
    // The negated form also rejects a NaN, for which both comparisons are false.
    if (!(ppmm >= QVM_MIN_PPMM && ppmm <= QVM_MAX_PPMM)) return QVM_ERR_RESOLUTION;
    try {
        *minutiae = makeSet(qvminutiae::extractAt({image, width, height}, ppmm));
    } catch (const std::bad_alloc&) {
        // The pointer is assigned after makeSet has returned, so it is still null here.
        return QVM_ERR_NO_MEMORY;
    }
    return QVM_OK;
}

// Releases the raw block that makeSet obtained with the matching operator new, so the list must
// not be used or released separately afterwards.
QVMINUTIAE_API void free_minutiae(qvm_minutiae* minutiae) {
    if (minutiae == nullptr) return;
    ::operator delete(minutiae);
}

QVMINUTIAE_API const char* qvm_status_text(int status) {
    switch (status) {
        case QVM_OK: return "success";
        case QVM_ERR_NULL_ARGUMENT: return "minutiae or image is null";
        case QVM_ERR_IMAGE_SIZE: return "image width or height out of range";
        case QVM_ERR_DEPTH: return "depth must be 8";
        case QVM_ERR_RESOLUTION: return "resolution out of range";
        case QVM_ERR_NO_MEMORY: return "not enough memory";
        default: return "unknown status";
    }
}

}  // extern "C"
