#include "map/PaintingApplication.h"

#include <QGuiApplication>
#include <cstdlib>
#include <mutex>
#include <string>

#include "foundation/Log.h"

namespace velta {

namespace {
// The platform's remarks (no runtime folder, font substitutions) are of no
// use on a command line's error stream; the log keeps them.
void (*gNote)(const std::string& text) = nullptr;

void LogQtMessage(QtMsgType, const QMessageLogContext&, const QString& text) {
    const std::string note = "Qt: " + text.toStdString();
    if (gNote)
        gNote(note);
    else
        TLog::LogNote(note);
}
}  // namespace

void EnsurePaintingApplication(void (*note)(const std::string& text)) {
    static std::once_flag once;
    std::call_once(once, [note] {
        gNote = note;
        if (QCoreApplication::instance()) return;
        const bool hasDisplay = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
        if (!hasDisplay) ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        qInstallMessageHandler(LogQtMessage);
        static int argc = 1;
        static char name[] = "velta";
        static char* argv[] = {name, nullptr};
        // Never destroyed: the program's end takes it, after the last picture.
        new QGuiApplication(argc, argv);
    });
}

}  // namespace velta
