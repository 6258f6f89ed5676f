// Soak runs of the library through its C API against the simulator, at a fast
// time scale, one flat finger accepted automatically per acquisition.
//
//   qorvgui-soak [--acquisitions N] [--cycles N] [--library path]
//
// --acquisitions N (default 1000): one session, N acquisitions; every 50 it
//   prints resident memory (and its anonymous part), heap in use, open
//   descriptors and threads, and at the end the growth of the anonymous resident
//   memory per acquisition after the first 250 (goal: under 1 kB).
// --cycles N: N times load the library, open a session, acquire once, stop and
//   unload; every 10 cycles the same figures, at the end the growth per cycle
//   after the first 10 (goal: flat, under 4 kB a cycle).
// Exits 1 when an acquisition fails or a goal is missed.
#include <dirent.h>
#include <dlfcn.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Figures {
    double residentKb = 0;
    double anonKb = 0;  // the part of it that is not file pages, which the system may drop and read again
    double heapKb = 0;
    int fds = 0;
    int threads = 0;
};

Figures measure() {
    Figures f;
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) f.residentKb = std::atof(line.c_str() + 6);
        if (line.rfind("RssAnon:", 0) == 0) f.anonKb = std::atof(line.c_str() + 8);
        if (line.rfind("Threads:", 0) == 0) f.threads = std::atoi(line.c_str() + 8);
    }
    f.heapKb = double(mallinfo2().uordblks) / 1024.0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') ++f.fds;
        closedir(d);
        --f.fds;  // the one opendir holds
    }
    return f;
}

void print(const char* what, int n, const Figures& f) {
    std::printf("%s %5d  resident %9.1f kB (anonymous %9.1f kB)  heap %9.1f kB  fds %3d  threads %3d\n", what, n,
                f.residentKb, f.anonKb, f.heapKb, f.fds, f.threads);
    std::fflush(stdout);
}

struct Api {
    void* handle = nullptr;
    int32_t (*start)(uintptr_t, int32_t, const char*, int32_t);
    int32_t (*stop)();
    int32_t (*acquire)(int32_t, int32_t, uint8_t*, void*, int32_t);
    int32_t (*imageSize)(int32_t, int32_t*, int32_t*);
    const char* (*lastError)();
};

bool load(const std::string& path, Api& a) {
    a.handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!a.handle) {
        std::fprintf(stderr, "dlopen: %s\n", dlerror());
        return false;
    }
    a.start = reinterpret_cast<decltype(a.start)>(dlsym(a.handle, "QORVGUI_StartAcquisitionSession"));
    a.stop = reinterpret_cast<decltype(a.stop)>(dlsym(a.handle, "QORVGUI_StopAcquisitionSession"));
    a.acquire = reinterpret_cast<decltype(a.acquire)>(dlsym(a.handle, "QORVGUI_AcquireImage"));
    a.imageSize = reinterpret_cast<decltype(a.imageSize)>(dlsym(a.handle, "QORVGUI_GetImageSize"));
    a.lastError = reinterpret_cast<decltype(a.lastError)>(dlsym(a.handle, "QORVGUI_GetLastError"));
    return a.start && a.stop && a.acquire && a.imageSize && a.lastError;
}

bool acquireOnce(const Api& a, std::vector<uint8_t>& image) {
    int32_t w = 0, h = 0;
    if (a.imageSize(2, &w, &h) != 0) {
        std::fprintf(stderr, "image size: %s\n", a.lastError());
        return false;
    }
    image.resize(std::size_t(w) * std::size_t(h));
    const int32_t r = a.acquire(2, 0x8 /* aoAutoAccept */, image.data(), nullptr, 0);
    if (r != 0) {
        std::fprintf(stderr, "acquisition gave %d: %s\n", r, a.lastError());
        return false;
    }
    return true;
}

// Growth of the anonymous resident memory per step, in kB: file pages come and
// go with the system's memory pressure and say nothing about the library.
double perStep(const Figures& from, const Figures& to, int steps) {
    return steps > 0 ? (to.anonKb - from.anonKb) / steps : 0;
}

}  // namespace

int main(int argc, char** argv) {
    int acquisitions = 1000, cycles = 0;
    std::string library = QORV_SOAK_LIBRARY;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string opt = argv[i];
        if (opt == "--acquisitions") acquisitions = std::atoi(argv[i + 1]), cycles = 0;
        else if (opt == "--cycles") cycles = std::atoi(argv[i + 1]), acquisitions = 0;
        else if (opt == "--library") library = argv[i + 1];
        else {
            std::fprintf(stderr, "usage: qorvgui-soak [--acquisitions N | --cycles N] [--library path]\n");
            return 2;
        }
    }
    // The simulator at a twentieth of real time, and no display needed.
    const std::string scenario = "/tmp/qorvgui-soak-" + std::to_string(getpid()) + ".json";
    std::ofstream(scenario) << "{ \"timeScale\": 0.05 }\n";
    setenv("QORVSIM_SCENARIO", scenario.c_str(), 0);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);

    std::vector<uint8_t> image;
    bool ok = true;
    if (acquisitions > 0) {
        Api a;
        if (!load(library, a) || a.start(0, 1, "Soak", 0) != 0) return 1;
        Figures at250 = measure(), last = at250;
        print("start      ", 0, last);
        for (int n = 1; n <= acquisitions && ok; ++n) {
            ok = acquireOnce(a, image);
            if (n % 50 == 0) print("acquisition", n, last = measure());
            if (n == 250) at250 = last;
        }
        a.stop();
        if (ok && acquisitions > 250) {
            const double growth = perStep(at250, last, acquisitions - 250) * 1024.0;
            std::printf("resident (anonymous) growth after 250: %.0f bytes per acquisition (goal under 1024): %s\n", growth,
                        growth < 1024 ? "met" : "missed");
            ok = growth < 1024;
        }
    } else {
        Figures at10, last;
        for (int n = 1; n <= cycles && ok; ++n) {
            Api a;
            ok = load(library, a) && a.start(0, 1, "Soak", 0) == 0 && acquireOnce(a, image) && a.stop() == 0;
            if (a.handle) dlclose(a.handle);
            if (n % 10 == 0) print("cycle      ", n, last = measure());
            if (n == 10) at10 = last;
        }
        if (ok && cycles > 10) {
            const double growth = perStep(at10, last, cycles - 10);
            std::printf("resident (anonymous) growth after 10: %.1f kB per cycle (goal under 4 kB): %s\n", growth,
                        growth < 4 ? "met" : "missed");
            ok = growth < 4;
        }
    }
    std::remove(scenario.c_str());
    return ok ? 0 : 1;
}
