#pragma once
// Nothing thrown inside the library may cross the C boundary: every export runs
// its body through guarded(), which reports what escaped and answers 1. The
// guard also turns away calls from any thread but the one that owns the
// library's windows, before they touch anything.
#include <cstdint>
#include <initializer_list>
#include <new>
#include <string>
#include <string_view>
#include <utility>

#include "session/DataModuleMain.h"

namespace qorv {

// Reports an exception that reached an export: out of memory as code 1, any
// other as code 255 with the export's name.
void reportEscapedException(std::string_view exportName, bool outOfMemory) noexcept;

// Whether the caller runs on the library's user-interface thread: the thread of
// the installed platform, or before there is one, the first thread that called
// (and could own the windows).
bool onLibraryThread() noexcept;

// The last error of a thread that is not the library's. The shared record
// belongs to the UI thread; another thread gets one of its own, which the
// last-error exports read when called from that thread.
struct ForeignThreadError {
    int32_t code = 0;
    std::u16string text;
    std::string textAnsi;
};
ForeignThreadError& foreignThreadError() noexcept;
void reportForeignThread(std::string_view exportName) noexcept;

// Only for the exports that must answer on any thread (the last-error getters).
template <class T, class F>
T guardedOnAnyThread(std::string_view exportName, T onFailure, F&& body) noexcept {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        reportEscapedException(exportName, true);
    } catch (...) {
        reportEscapedException(exportName, false);
    }
    return onFailure;
}

// For the exports that return a value of their own instead of a result code.
template <class T, class F>
T guardedValue(std::string_view exportName, T onFailure, F&& body) noexcept {
    if (!onLibraryThread()) {
        reportForeignThread(exportName);
        return onFailure;
    }
    return guardedOnAnyThread<T>(exportName, onFailure, std::forward<F>(body));
}

// An out pointer of a getter with the name its check reports.
struct OutParam {
    const void* pointer;
    std::string_view name;
};
// True when every out pointer is set; else code 4 names the first null one and
// the getter writes nothing.
inline bool outPointersSet(TDataModuleMain& dm, std::initializer_list<OutParam> params) {
    for (const OutParam& p : params) {
        if (p.pointer) continue;
        dm.reportParam(p.name);
        return false;
    }
    return true;
}

template <class F>
int32_t guarded(std::string_view exportName, F&& body) noexcept {
    return guardedValue<int32_t>(exportName, 1, std::forward<F>(body));
}

}  // namespace qorv
