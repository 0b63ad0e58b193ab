#include <Vorlix/private/assetroot_p.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#if !defined(Q_OS_ANDROID) && defined(Q_OS_UNIX)
#include <dlfcn.h>
#endif

namespace Vorlix
{
#if defined(Q_OS_ANDROID)

QString sharedAssetPath(const QString &relativePath)
{
    return QLatin1String("assets:/share/") + relativePath;
}

#else

// The data directory of the installation this library belongs to. It is derived from where
// the library was loaded from rather than fixed at build time, so an installation that is
// moved or unpacked elsewhere still finds its own data.
static QString installationDataDir()
{
#if defined(Q_OS_UNIX)
    Dl_info info;
    if (dladdr(reinterpret_cast<const void *>(&sharedAssetPath), &info) == 0 || !info.dli_fname)
        return QString();
    const QString libraryDir = QFileInfo(QFile::decodeName(info.dli_fname)).canonicalPath();
    if (libraryDir.isEmpty())
        return QString();
    return QDir::cleanPath(
        libraryDir + QLatin1Char('/') + QLatin1String(VORLIX_DATADIR_FROM_LIBDIR));
#else
    return QString();
#endif
}

QString sharedAssetPath(const QString &relativePath)
{
    static const QString ownDataDir = installationDataDir();
    if (!ownDataDir.isEmpty()) {
        const QString path = ownDataDir + QLatin1Char('/') + relativePath;
        if (QFileInfo::exists(path))
            return path;
    }
    return QStandardPaths::locate(QStandardPaths::GenericDataLocation, relativePath);
}

#endif
}
