#include "readers/volumeprobe_p.h"

#include "readers/sysvalue_p.h"

#include <blkid/blkid.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Vorlix::Backends::UDev
{
static QByteArrayView lookup(blkid_probe probe, const char *name)
{
    const char *value = nullptr;
    if (blkid_probe_lookup_value(probe, name, &value, nullptr) == 0 && value) {
        return QByteArrayView(value);
    }
    return QByteArrayView();
}

// libblkid's words and identifiers are ASCII; a label is the superblock's bytes, which may be
// in a legacy code page. Both as they stand: libblkid has trimmed what pads them.
static QString word(blkid_probe probe, const char *name)
{
    const QByteArrayView value = lookup(probe, name);
    return value.isNull() ? QString() : SysValue::toStrictText(value, SysValue::Ends::Kept);
}

ProbedVolume probeVolume(const QByteArray &path)
{
    ProbedVolume result;
    struct stat st;
    if (::stat(path.constData(), &st) != 0 || !(S_ISBLK(st.st_mode) || S_ISREG(st.st_mode))) {
        return result;
    }
    // Opened here, read-only and non-blocking, so that an empty drive does not stall us
    // whatever libblkid's own open would do.
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return result;
    }
    blkid_probe probe = blkid_new_probe();
    if (!probe || blkid_probe_set_device(probe, fd, 0, 0) != 0) {
        if (probe) {
            blkid_free_probe(probe);
        }
        ::close(fd);
        return result;
    }
    blkid_probe_enable_superblocks(probe, 1);
    blkid_probe_set_superblocks_flags(
        probe, BLKID_SUBLKS_LABEL | BLKID_SUBLKS_UUID | BLKID_SUBLKS_TYPE | BLKID_SUBLKS_USAGE);
    blkid_probe_enable_partitions(probe, 1);
    // 0: found, 1: nothing there; an error or contradicting signatures tell nothing.
    const int rc = blkid_do_safeprobe(probe);
    if (rc == 0 || rc == 1) {
        result.readable = true;
        result.type = word(probe, "TYPE");
        result.usage = word(probe, "USAGE");
        const QByteArrayView label = lookup(probe, "LABEL");
        result.label = label.isNull() ? QString() : SysValue::toText(label, SysValue::Ends::Kept);
        result.uuid = word(probe, "UUID");
        result.partitionTable = word(probe, "PTTYPE");
    }
    blkid_free_probe(probe);
    ::close(fd);
    return result;
}
}
