// The reader of a build with Tesseract: the recogniser module is loaded the first time text is read
// and stays loaded. It lives in lib/glimmerly/ beside the program's bin/ (the build tree, an
// installed package and a bundle have the same layout).
#include "text/TextModule.h"

#include <QDir>
#include <QFileInfo>

#include <mutex>

#include <dlfcn.h>

namespace TextReader {

namespace {

QString modulePath() {
    static const QString path = [] {
        const QFileInfo program(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath());
        return QDir::cleanPath(program.absolutePath() + QStringLiteral("/../lib/glimmerly/")
                               + QString::fromLatin1(TextModule::fileName));
    }();
    return path;
}

struct Module {
    TextModule::ReadFunction read = nullptr;
    QString error;
};

const Module& module() {
    static Module loaded;
    static std::once_flag once;
    std::call_once(once, [] {
        void* handle = dlopen(QFile::encodeName(modulePath()).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            loaded.error = QString::fromLocal8Bit(dlerror());
            return;
        }
        loaded.read = reinterpret_cast<TextModule::ReadFunction>(dlsym(handle, TextModule::readSymbol));
        if (!loaded.read) loaded.error = QString::fromLocal8Bit(dlerror());
    });
    return loaded;
}

}  // namespace

bool available() { return QFileInfo::exists(modulePath()); }

void load() { module(); }

Reading read(const QImage& picture, double scale, const QString& languages, const std::atomic<bool>* cancel) {
    const Module& loaded = module();
    Reading reading;
    if (!loaded.read) {
        reading.error = QStringLiteral("no recogniser: ") + loaded.error;
        return reading;
    }
    const TextModule::Call call{&picture, scale, &languages, cancel, &reading};
    loaded.read(&call);
    return reading;
}

}  // namespace TextReader
