#pragma once
// Checks of a QVFINIMG_ProcessImage request, in the order the header documents.
#include "qvfinimg.h"

namespace qvfinimg {

struct Request {
    unsigned char* image;
    int width, height;
    int objectCode;
    uint32_t options;
    QVFINIMG_SegmentRecord* records;
    int segmentWidth, segmentHeight;
    const QVFINIMG_ExpectedFinger* expected;
    int expectedCount;
    void* workBuffer;
    int workBufferSize;
};

bool isSlap(int objectCode);

// QVFINIMG_OK when the request can be served, else its status.
int validate(const Request& r);

}  // namespace qvfinimg
