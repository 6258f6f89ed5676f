#include "acquisition/Request.h"

#include "objects/ObjectCatalogue.h"

namespace qorv {

int TAcquisitionRequest::slotsInUse() const {
    if (isFourFinger(currentObjectId)) return 4;
    if (isTwoFinger(currentObjectId)) return 2;
    return 0;
}

}  // namespace qorv
