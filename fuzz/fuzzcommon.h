#ifndef VORLIX_FUZZCOMMON_H
#define VORLIX_FUZZCOMMON_H

#include <QCoreApplication>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>

// Shared set-up of the fuzz targets. The library's expected warnings (unreadable machine files,
// predicate syntax errors) would flood the fuzzer's log, so every message but a fatal one is
// dropped; a broken invariant prints its own line and aborts, which libFuzzer reports as a crash.

#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);     \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)

namespace FuzzCommon
{
inline void dropMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "fatal: %s\n", qPrintable(message));
        std::abort();
    }
}

// A quiet application object, created once per process and kept until exit.
inline void initialize(int *argc, char ***argv)
{
    qInstallMessageHandler(dropMessages);
    static QCoreApplication *app = new QCoreApplication(*argc, *argv);
    Q_UNUSED(app)
}
}

#endif
