// The default platform of the product: the Qt backend, with a QApplication of
// our own on the calling thread when the host has none.
#include <unistd.h>

#include <QCoreApplication>
#include <QThread>

#include "platform/toolkit/qt/QtPlatform.h"

namespace qorv::tk {

bool defaultPlatformFitsThisThread() {
    if (const QCoreApplication* app = QCoreApplication::instance()) return app->thread() == QThread::currentThread();
    // An application we make must live on the process's main thread: elsewhere
    // Qt runs no timers (the pedal, panel and acceptance timers would stand).
    return gettid() == getpid();
}

Platform* createDefaultPlatform() {
    // Widgets made on another thread than the host's application would crash Qt.
    if (!defaultPlatformFitsThisThread()) return nullptr;
    if (!QtPlatform::ensureApplication()) return nullptr;
    static QtPlatform* p = new QtPlatform;
    return p;
}

}  // namespace qorv::tk
