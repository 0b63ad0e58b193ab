/*
 * Asks libblkid what a device or image file holds and returns it as a ProbedVolume. The values are
 * read through lookup() after one safe probe and before the probe is freed.
 */
#include "volumeprobe_p.h"

#include <QFile>

#include <blkid/blkid.h>

namespace Vorlix
{
namespace Record
{
static QString lookup(blkid_probe probe, const char *name)
{
    const char *value = nullptr;
    if (blkid_probe_lookup_value(probe, name, &value, nullptr) == 0 && value) {
        // The text belongs to the probe, so it is copied here to outlive blkid_free_probe().
        return QString::fromUtf8(value);
    }
    return QString();
}

ProbedVolume probeVolume(const QString &path)
{
    ProbedVolume result;
    // Opened read-only and without blocking, so an empty drive does not stall the record.
    blkid_probe probe = blkid_new_probe_from_filename(QFile::encodeName(path).constData());
    if (!probe) {
        return result;
    }
    blkid_probe_enable_superblocks(probe, 1);
    blkid_probe_set_superblocks_flags(
        probe, BLKID_SUBLKS_LABEL | BLKID_SUBLKS_UUID | BLKID_SUBLKS_TYPE | BLKID_SUBLKS_USAGE);
    blkid_probe_enable_partitions(probe, 1);
    // 0: found, 1: nothing there; an error or contradicting signatures tell nothing.
    const int rc = blkid_do_safeprobe(probe);
    if (rc == 0 || rc == 1) {
        // Also set when nothing was recognised: a blank device is readable with null values,
        // unlike one that failed to open.
        result.readable = true;
        result.type = lookup(probe, "TYPE");
        result.usage = lookup(probe, "USAGE");
        result.label = lookup(probe, "LABEL");
        result.uuid = lookup(probe, "UUID");
        result.partitionTable = lookup(probe, "PTTYPE");
    }
    blkid_free_probe(probe);
    return result;
}
}
}
