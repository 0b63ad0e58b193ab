/*
 * Supplies the defaults a storage backend inherits when it cannot check or repair, and measures a
 * mounted file system's space.
 */
#include <Vorlix/private/ifaces/storageaccess.h>

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

namespace Vorlix::Ifaces
{
StorageAccess::~StorageAccess() = default;

bool StorageAccess::canCheck() const
{
    return false;
}

bool StorageAccess::check()
{
    return false;
}

bool StorageAccess::canRepair() const
{
    return false;
}

bool StorageAccess::repair()
{
    return false;
}

FileSystemSpace StorageAccess::fileSystemSpace() const
{
    return isAccessible() ? spaceOfMountPoint(filePath()) : FileSystemSpace();
}

FileSystemSpace StorageAccess::spaceOfMountPoint(const QString &mountPoint)
{
    if (mountPoint.isEmpty()) {
        return {};
    }
    // Symbolic links are resolved first, since the mount root compared below would not match a
    // linked path.
    const QString canonical = QFileInfo(mountPoint).canonicalFilePath();
    if (canonical.isEmpty()) {
        return {}; // not on this host
    }
    const QStorageInfo info(canonical);
    // With nothing mounted at /mnt/usb, rootPath() gives the enclosing mount, say "/"; the
    // mismatch leaves all figures at -1.
    if (!info.isValid() || !info.isReady() || QDir::cleanPath(info.rootPath()) != canonical) {
        return {};
    }
    // Order must follow the members of FileSystemSpace.
    return { info.bytesTotal(), info.bytesFree(), info.bytesAvailable() };
}

void StorageAccess::repairRequested(const QString &udi)
{
    Q_UNUSED(udi)
}

void StorageAccess::repairDone(Vorlix::ErrorType error, QVariant errorData, const QString &udi)
{
    Q_UNUSED(error)
    Q_UNUSED(errorData)
    Q_UNUSED(udi)
}
}
