// Any bytes as predicate text. A valid result is printed and read back (the text must survive
// whenever the text form promises it), copied, combined, and matched against the devices of a
// small machine, directly, prepared once for all of them, and as a device query. Reading a text
// writes a bounded number of warnings of bounded size, however many characters it skips.

#include "fuzzcommon.h"

#include <Vorlix/Device>
#include <Vorlix/Predicate>
#include <Vorlix/private/predicate_p.h>

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>

using Vorlix::Device;
using Vorlix::Predicate;

namespace
{
const char machine[] = R"(<machine>
<device udi="/org/vorlix/fakehw/computer"><property key="name">Computer</property></device>
<device udi="/org/vorlix/fakehw/sda">
 <property key="parent">/org/vorlix/fakehw/computer</property>
 <property key="interfaces">Block,StorageDrive</property>
 <property key="major">8</property><property key="minor">0</property>
 <property key="bus">usb</property><property key="driveType">disk</property>
 <property key="isRemovable">true</property><property key="size">1000</property>
</device>
<device udi="/org/vorlix/fakehw/sda1">
 <property key="parent">/org/vorlix/fakehw/sda</property>
 <property key="interfaces">Block,StorageVolume,StorageAccess</property>
 <property key="major">8</property><property key="minor">1</property>
 <property key="usage">filesystem</property><property key="fsType">ext4</property>
 <property key="label">data</property><property key="isMounted">true</property>
 <property key="mountPoint">/media/data</property>
</device>
<device udi="/org/vorlix/fakehw/cdrom">
 <property key="parent">/org/vorlix/fakehw/computer</property>
 <property key="interfaces">Block,StorageDrive,OpticalDrive</property>
 <property key="supportedMedia">cdr,cdrw,dvd</property><property key="writeSpeeds">1,2</property>
</device>
<device udi="/org/vorlix/fakehw/disc">
 <property key="parent">/org/vorlix/fakehw/cdrom</property>
 <property key="interfaces">Block,StorageVolume,OpticalDisc</property>
 <property key="discType">cdrw</property><property key="availableContent">data,audio</property>
</device>
<device udi="/org/vorlix/fakehw/battery">
 <property key="parent">/org/vorlix/fakehw/computer</property>
 <property key="interfaces">Battery</property>
 <property key="batteryType">primary</property><property key="currentLevel">42</property>
</device>
<device udi="/org/vorlix/fakehw/camera">
 <property key="parent">/org/vorlix/fakehw/computer</property>
 <property key="interfaces">Camera,PortableMediaPlayer</property>
 <property key="supportedDrivers">gphoto,mtp</property>
</device>
</machine>
)";

QList<Device> *devices = nullptr;

// The messages of one parse: at most the first few skipped characters, their count, and
// a syntax error or memory exhaustion; each quotes at most about a kilobyte of the text.
constexpr int maxMessages = 8;
constexpr qsizetype maxMessageBytes = 1200;
int messages = 0;
qsizetype largestMessage = 0;

void countMessages(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    FuzzCommon::dropMessages(type, context, message);
    ++messages;
    largestMessage = std::max(largestMessage, message.toUtf8().size());
}

// Whether toString() of @p predicate (read from text) must read back to the same text: no
// compound may hold an invalid operand, and no string value may hold a quote or a
// backslash, which the text form does not escape. Any other character reads back.
bool readsBack(const Predicate &predicate)
{
    if (!predicate.isValid()) {
        return false;
    }
    switch (predicate.type()) {
    case Predicate::Conjunction:
    case Predicate::Disjunction:
        return readsBack(predicate.firstOperand()) && readsBack(predicate.secondOperand());
    case Predicate::InterfaceCheck:
        return true;
    case Predicate::PropertyCheck:
        break;
    }
    const QVariant value = predicate.matchingValue();
    const QStringList texts = value.typeId() == QMetaType::QStringList
        ? value.toStringList()
        : QStringList(value.toString());
    for (const QString &text : texts) {
        for (QChar c : text) {
            if (c == QLatin1Char('\'') || c == QLatin1Char('\\')) {
                return false;
            }
        }
    }
    return true;
}

QStringList udis(const QList<Device> &list)
{
    QStringList result;
    for (const Device &device : list) {
        result.append(device.udi());
    }
    return result;
}

void check(const QString &text)
{
    messages = 0;
    largestMessage = 0;
    const Predicate predicate = Predicate::fromString(text);
    FUZZ_CHECK(messages <= maxMessages);
    FUZZ_CHECK(largestMessage <= maxMessageBytes);
    if (!predicate.isValid()) {
        FUZZ_CHECK(predicate.toString() == QLatin1String("False"));
        FUZZ_CHECK(predicate.usedTypes().isEmpty());
        return;
    }
    const QString printed = predicate.toString();
    if (readsBack(predicate)) {
        const Predicate again = Predicate::fromString(printed);
        FUZZ_CHECK(again.isValid());
        FUZZ_CHECK(again.toString() == printed);
    }

    Predicate copy(predicate);
    FUZZ_CHECK(copy.toString() == printed);
    Predicate assigned;
    assigned = predicate;
    FUZZ_CHECK(assigned.toString() == printed);

    static const Predicate other(Vorlix::DeviceInterface::StorageVolume);
    const Predicate both = copy & other;
    const Predicate either = copy | Predicate();
    FUZZ_CHECK(
        both.toString() == QLatin1Char('[') + printed + QLatin1String(" AND IS StorageVolume]"));
    FUZZ_CHECK(both.usedTypes() == (predicate.usedTypes() | other.usedTypes()));
    assigned &= copy;
    assigned |= other;
    // Rvalue operands are moved in, and the result is the same as from copies.
    Predicate moved(predicate);
    const Predicate inFront = Predicate(other) & std::move(moved);
    FUZZ_CHECK(!moved.isValid());
    FUZZ_CHECK(
        inFront.toString() == QLatin1String("[IS StorageVolume AND ") + printed + QLatin1Char(']'));

    // One prepared form for every device, as a query uses it, gives what resolving each
    // check afresh gives.
    Vorlix::PreparedPredicate prepared(predicate);
    for (const Device &device : std::as_const(*devices)) {
        const bool matched = predicate.matches(device);
        FUZZ_CHECK(prepared.matches(device) == matched);
        FUZZ_CHECK(Vorlix::PredicateInternals::matchesUnprepared(predicate, device) == matched);
        FUZZ_CHECK(copy.matches(device) == matched);
        FUZZ_CHECK(both.matches(device) == (matched && other.matches(device)));
        FUZZ_CHECK(either.matches(device) == matched);
        (void)assigned.matches(device);
    }
    FUZZ_CHECK(udis(Device::listFromQuery(predicate)) == udis(Device::listFromQuery(text)));
}
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzCommon::initialize(argc, argv);
    qInstallMessageHandler(countMessages);
    static QTemporaryDir dir;
    FUZZ_CHECK(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("machine.xml"));
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly));
    FUZZ_CHECK(file.write(machine) == qint64(sizeof(machine) - 1));
    file.close();
    qputenv("VORLIX_FAKEHW", QFile::encodeName(path));
    // This thread's registry reads the machine now and keeps it for the whole run.
    devices = new QList<Device>(Device::allDevices());
    FUZZ_CHECK(devices->size() == 7);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto *bytes = reinterpret_cast<const char *>(data);
    // Every byte as one character (Latin-1), and the same bytes as UTF-8, stray bytes
    // becoming U+FFFD.
    const QString latin1 = QString::fromLatin1(bytes, qsizetype(size));
    check(latin1);
    const QString utf8 = QString::fromUtf8(bytes, qsizetype(size));
    if (utf8 != latin1) { // the same for ASCII
        check(utf8);
    }
    return 0;
}
