#pragma once
// Full check of a minutiae set handed in from outside.
#include "qvminutiae.h"

namespace qvmatcher {

// 0 when the set can be compared, otherwise the QVB_ERR_ code of its first fault.
int validateSet(const qvm_minutiae* set);

}  // namespace qvmatcher
