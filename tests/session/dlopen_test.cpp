// The library loaded the way script hosts load it (dlopen by path), used and
// left to the process's end.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// dlsym returns null for a name the library does not export, so callers test the pointer before
// calling through it. The cast checks nothing: F must match the export's real signature.
template <class F>
F symbol(void* lib, const char* name) {
    return reinterpret_cast<F>(dlsym(lib, name));
}

TEST(LoadedByPath, ProcessExitAfterUseUnloadsCleanly) {
    // The block runs in a child process, and its exit code names the step that failed: 2 for the
    // load, 3 for a lookup, 4 for a wrong result.
    EXPECT_EXIT(
        {
            void* lib = dlopen(QORV_TEST_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
            if (!lib) std::exit(2);
            auto setThreshold = symbol<int (*)(int)>(lib, "QORVGUI_SetPatternValidityThreshold");
            auto stop = symbol<int (*)()>(lib, "QORVGUI_StopAcquisitionSession");
            if (!setThreshold || !stop) std::exit(3);
            if (setThreshold(101) != 1 || stop() != 0) std::exit(4);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(LoadedByPath, UnloadByDlcloseStopsCleanly) {
    // Here the library is gone before the process exits, so a crash in dlclose or in exit ends the
    // child with something other than 0.
    EXPECT_EXIT(
        {
            void* lib = dlopen(QORV_TEST_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
            if (!lib) std::exit(2);
            auto version = symbol<const char* (*)()>(lib, "QORVGUI_GetVersion");
            auto stop = symbol<int (*)()>(lib, "QORVGUI_StopAcquisitionSession");
            if (!version || !stop || stop() != 0) std::exit(3);
            dlclose(lib);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
