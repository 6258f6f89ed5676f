/*
 * Declares a stateless adapter whose two methods pair up: one obtains a set, the other frees it.
 */
#pragma once
// Production minutiae port: calls libqvminutiae.
#include "platform/ports/MinutiaePort.h"

namespace qorv {

class QvminutiaeMinutiae final : public MinutiaePort {
public:
    int getMinutiae(MinutiaeSet** set, const uint8_t* image, int width, int height, int depth,
                    double pixelsPerMm) override;
    void freeMinutiae(MinutiaeSet* set) override;
};

}  // namespace qorv
