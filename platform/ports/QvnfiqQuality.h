#pragma once
// Production quality port: calls libqvnfiq.
#include "platform/ports/QualityPort.h"

namespace qorv {

class QvnfiqQuality final : public QualityPort {
public:
    int getImageQuality(const uint8_t* image, int width, int height, int* quality,
                        int flags) override;
};

}  // namespace qorv
