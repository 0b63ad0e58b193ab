// Any bytes as a machine file, read by the library's stream reader and by the DOM reading it
// replaced: both must accept or reject alike, for the same reason at the same place, and give
// the same entries, texts and null texts.

#include "fuzzcommon.h"
#include "machinereference.h"

#include <Vorlix/private/fakehw/machinefile_p.h>

#include <QBuffer>

namespace MachineFile = Vorlix::Backends::Fake::MachineFile;
using Vorlix::Backends::Fake::LoadStatus;
using Vorlix::Backends::Fake::MachineEntry;

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzCommon::initialize(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray content
        = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));

    QBuffer expectedSource;
    expectedSource.setData(content);
    FUZZ_CHECK(expectedSource.open(QIODevice::ReadOnly));
    QList<MachineEntry> expected;
    LoadStatus expectedStatus;
    const bool expectedOk = MachineReference::read(&expectedSource, &expected, &expectedStatus);

    QBuffer source;
    source.setData(content);
    FUZZ_CHECK(source.open(QIODevice::ReadOnly));
    QList<MachineEntry> actual;
    LoadStatus status;
    const bool ok = MachineFile::read(&source, &actual, &status);

    if (ok != expectedOk || status.message != expectedStatus.message
        || status.line != expectedStatus.line || status.column != expectedStatus.column) {
        std::fprintf(stderr, "stream: %d %s %lld:%lld\nDOM:    %d %s %lld:%lld\n", int(ok),
            qPrintable(status.message), status.line, status.column, int(expectedOk),
            qPrintable(expectedStatus.message), expectedStatus.line, expectedStatus.column);
        FUZZ_CHECK(!"the readings accept or reject differently");
    }
    if (ok) {
        const QString difference = MachineReference::difference(expected, actual);
        if (!difference.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(difference));
            FUZZ_CHECK(!"the readings differ");
        }
    }
    return 0;
}
