// A host's whole life with the library, one scene per process: exit with a
// session still open, unload with dlclose and load again, and a Qt host that
// goes on with its own events after the library is gone; and an owner handle
// that names no window. Each scene exits 0
// when it ran through; a crash or a failed step ends it otherwise.
//
//   host_lifecycle <libqorvgui.so> <scene>
#include <dlfcn.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Library {
    void* handle = nullptr;
    int32_t (*start)(uintptr_t, int32_t, const char*, int32_t) = nullptr;
    int32_t (*stop)() = nullptr;
    int32_t (*acquire)(int32_t, int32_t, uint8_t*, void*, int32_t) = nullptr;
    int32_t (*imageSize)(int32_t, int32_t*, int32_t*) = nullptr;
    const char* (*lastError)() = nullptr;
    int32_t (*lastErrorCode)() = nullptr;
};

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "%s\n", what.c_str());
    std::fflush(stderr);
    std::_Exit(10);
}

Library load(const char* path) {
    Library l;
    l.handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!l.handle) fail(std::string("dlopen: ") + dlerror());
    const auto sym = [&](const char* name) {
        void* s = dlsym(l.handle, name);
        if (!s) fail(std::string("missing ") + name);
        return s;
    };
    l.start = reinterpret_cast<decltype(l.start)>(sym("QORVGUI_StartAcquisitionSession"));
    l.stop = reinterpret_cast<decltype(l.stop)>(sym("QORVGUI_StopAcquisitionSession"));
    l.acquire = reinterpret_cast<decltype(l.acquire)>(sym("QORVGUI_AcquireImage"));
    l.imageSize = reinterpret_cast<decltype(l.imageSize)>(sym("QORVGUI_GetImageSize"));
    l.lastError = reinterpret_cast<decltype(l.lastError)>(sym("QORVGUI_GetLastError"));
    l.lastErrorCode = reinterpret_cast<decltype(l.lastErrorCode)>(sym("QORVGUI_GetLastErrorCode"));
    return l;
}

// Opens a session and acquires a flat finger with automatic acceptance.
void sessionWithAcquisition(const Library& l) {
    if (l.start(0, 1, "Lifecycle host", 0) != 0) fail(std::string("start: ") + l.lastError());
    int32_t w = 0, h = 0;
    if (l.imageSize(2, &w, &h) != 0) fail(std::string("size: ") + l.lastError());
    std::vector<uint8_t> image(size_t(w) * size_t(h));
    const int32_t r = l.acquire(2, 0x8 /* aoAutoAccept */, image.data(), nullptr, 0);
    if (r != 0) fail("acquisition gave " + std::to_string(r) + ": " + l.lastError());
}

void unload(Library& l) {
    if (dlclose(l.handle) != 0) fail(std::string("dlclose: ") + dlerror());
    l = Library{};
}

// What a Qt host does after the library is gone: its own window, keys, timers
// and its own arguments.
int qtHostGoesOn(QApplication& app) {
    QLineEdit edit;
    edit.show();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(&edit, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(&edit, &release);
    if (edit.text() != QStringLiteral("a")) fail("the host's own key went astray");
    if (QCoreApplication::arguments().isEmpty()) fail("no arguments");
    // exit(), not quit(): quit() would ask the windows to close, and a session
    // window left open refuses.
    QTimer::singleShot(50, &app, [] { QCoreApplication::exit(0); });
    app.exec();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) fail("usage: host_lifecycle <libqorvgui.so> <scene>");
    const char* path = argv[1];
    const std::string scene = argv[2];

    if (scene == "exit-with-open-session") {
        // A C host that forgets to stop: the library tidies up at exit.
        Library l = load(path);
        sessionWithAcquisition(l);
        std::exit(0);
    }
    if (scene == "return-with-open-session") {
        Library l = load(path);
        sessionWithAcquisition(l);
        return 0;
    }
    if (scene == "reload") {
        // Unloaded and loaded again, with something else mapped in between so
        // that a library that really went would come back elsewhere.
        for (int round = 0; round < 3; ++round) {
            Library l = load(path);
            sessionWithAcquisition(l);
            if (l.stop() != 0) fail("stop");
            unload(l);
            void* other = dlopen("libz.so.1", RTLD_NOW | RTLD_LOCAL);
            (void)other;
        }
        return 0;
    }
    if (scene == "reload-with-open-session") {
        for (int round = 0; round < 2; ++round) {
            Library l = load(path);
            // A session left open at unload is stopped or still there; either way
            // the next start must not crash.
            const int32_t r = l.start(0, 1, "Lifecycle host", 0);
            if (r != 0 && round == 0) fail(std::string("start: ") + l.lastError());
            if (r == 0) {
                int32_t w = 0, h = 0;
                l.imageSize(2, &w, &h);
                std::vector<uint8_t> image(size_t(w) * size_t(h));
                if (l.acquire(2, 0x8, image.data(), nullptr, 0) != 0) fail("acquisition");
            }
            unload(l);
        }
        return 0;
    }
    if (scene == "qt-host-unload") {
        QApplication app(argc, argv);
        Library l = load(path);
        sessionWithAcquisition(l);
        if (l.stop() != 0) fail("stop");
        unload(l);
        return qtHostGoesOn(app);
    }
    if (scene == "qt-host-unload-open-session") {
        QApplication app(argc, argv);
        Library l = load(path);
        sessionWithAcquisition(l);
        unload(l);
        return qtHostGoesOn(app);
    }
    if (scene == "c-host-arguments-after-unload") {
        // The library made the QApplication; after dlclose Qt stays usable.
        Library l = load(path);
        sessionWithAcquisition(l);
        if (l.stop() != 0) fail("stop");
        unload(l);
        if (QCoreApplication* app = QCoreApplication::instance()) {
            (void)QCoreApplication::arguments();
            QCoreApplication::processEvents();
            (void)app;
        }
        return 0;
    }
    if (scene == "owner-not-a-window") {
        // A handle that names no window, on whatever platform Qt runs.
        Library l = load(path);
        if (l.start(0x7FFFFF01, 1, "Lifecycle host", 0) != 1 || l.lastErrorCode() != 4 ||
            std::strstr(l.lastError(), "OwnerHandle") == nullptr)
            fail(std::string("owner check: ") + l.lastError());
        sessionWithAcquisition(l);
        return l.stop() == 0 ? 0 : 10;
    }
    if (scene == "first-call-on-a-worker") {
        // A host without Qt whose first call comes from a worker thread: the
        // library would have to make its application there, where Qt runs no
        // timers. The worker is turned away with a record of its own; the main
        // thread, coming later, owns the windows.
        Library l = load(path);
        int32_t workerStart = -1, workerCode = -1;
        std::thread worker([&] {
            workerStart = l.start(0, 1, "Worker", 0);
            workerCode = l.lastErrorCode();
        });
        worker.join();
        if (workerStart != 1 || workerCode != 12) fail("the worker's call was not turned away");
        sessionWithAcquisition(l);
        return l.stop() == 0 ? 0 : 10;
    }
    if (scene == "host-message-handler") {
        // A host that routes Qt's messages itself keeps its handler, and sees the
        // messages of the library's windows there.
        static int seen = 0;
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) { ++seen; });
        Library l = load(path);
        sessionWithAcquisition(l);
        if (l.stop() != 0) fail("stop");
        if (seen == 0) fail("the host's message handler was replaced");
        return 0;
    }
    fail("unknown scene " + scene);
}
