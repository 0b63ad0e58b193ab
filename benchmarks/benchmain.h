#ifndef VORLIX_BENCHMAIN_H
#define VORLIX_BENCHMAIN_H

#include "benchsupport.h"

#include <QLoggingCategory>

#include <benchmark/benchmark.h>

#include <cstring>

namespace VorlixBench
{
/// Takes "--NAME=VALUE" out of the arguments (before Google Benchmark sees them) and
/// returns VALUE, or @p fallback when it is not given.
inline int takeIntArgument(int &argc, char **argv, const char *name, int fallback)
{
    const std::size_t length = std::strlen(name);
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--", 2) == 0 && std::strncmp(argv[i] + 2, name, length) == 0
            && argv[i][2 + length] == '=') {
            const int value = std::atoi(argv[i] + 3 + length);
            for (int j = i; j + 1 < argc; ++j) {
                argv[j] = argv[j + 1];
            }
            --argc;
            return value;
        }
    }
    return fallback;
}

/// Runs the registered benchmarks. Silenced: the fake reader's debug line, and the two
/// failed relay connections that every storage access frontend on a fake device logs.
inline int runBenchmarks(int argc, char **argv)
{
    QLoggingCategory::setFilterRules(
        QStringLiteral("default.debug=false\nqt.core.qobject.connect.warning=false"));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
}

#endif
