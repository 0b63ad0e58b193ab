/*
 * Turns a mount table file into plain MountEntry values through libmount; a file that does not
 * parse gives an empty list.
 */
#include "mounttable_p.h"

#include <QFile>

#include <libmount/libmount.h>
#include <sys/sysmacros.h>

namespace Vorlix
{
namespace Record
{
static QString text(const char *value)
{
    // libmount returns null for a field the line lacks, which becomes an empty string here.
    return value ? QFile::decodeName(value) : QString();
}

QList<MountEntry> readMountTable(const QString &path)
{
    QList<MountEntry> result;
    libmnt_table *table = mnt_new_table();
    if (!table) {
        return result;
    }
    // libmount tells mountinfo from fstab/mtab lines itself and undoes their octal escapes.
    if (mnt_table_parse_file(table, QFile::encodeName(path).constData()) == 0) {
        libmnt_iter *iter = mnt_new_iter(MNT_ITER_FORWARD);
        libmnt_fs *fs = nullptr;
        while (iter && mnt_table_next_fs(table, iter, &fs) == 0) {
            MountEntry entry;
            entry.source = text(mnt_fs_get_source(fs));
            entry.target = text(mnt_fs_get_target(fs));
            entry.fsType = text(mnt_fs_get_fstype(fs));
            entry.root = text(mnt_fs_get_root(fs));
            const dev_t devno = mnt_fs_get_devno(fs);
            // Zero means the line named no device, as in mtab format, so both fields keep their
            // -1.
            if (devno != 0) {
                entry.major = int(major(devno));
                entry.minor = int(minor(devno));
            }
            result.append(entry);
        }
        mnt_free_iter(iter);
    }
    // The entries hold copies, so they outlive the table.
    mnt_unref_table(table);
    return result;
}
}
}
