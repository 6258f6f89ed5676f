#pragma once
// Nothing thrown inside the library may cross the C boundary: every export runs
// its body through guarded(), which reports what escaped and answers 1.
#include <new>
#include <string_view>
#include <utility>

#include "session/DataModuleMain.h"

namespace qorv {

// Reports an exception that reached an export: out of memory as code 1, any
// other as code 255 with the export's name.
void reportEscapedException(std::string_view exportName, bool outOfMemory) noexcept;

// For the exports that return a value of their own instead of a result code.
template <class T, class F>
T guardedValue(std::string_view exportName, T onFailure, F&& body) noexcept {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        reportEscapedException(exportName, true);
    } catch (...) {
        reportEscapedException(exportName, false);
    }
    return onFailure;
}

template <class F>
int32_t guarded(std::string_view exportName, F&& body) noexcept {
    return guardedValue<int32_t>(exportName, 1, std::forward<F>(body));
}

}  // namespace qorv
