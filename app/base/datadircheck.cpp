#include "app/base/datadircheck.h"

#include "app/base/privatefiles.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

#ifdef Q_OS_WIN
extern Q_CORE_EXPORT int qt_ntfs_permission_lookup;
#endif

namespace {

Qt::CaseSensitivity pathCase()
{
#ifdef Q_OS_WIN
    return Qt::CaseInsensitive;
#else
    return Qt::CaseSensitive;
#endif
}

// Absolute, clean, with "/" separators, and symbolic links resolved in the
// part that exists, so two names of one folder compare equal even before the
// new folder has been created.
QString normalised(const QString& path)
{
    const QString clean = QDir::cleanPath(QDir(DataDirCheck::fromPlatformPath(path)).absolutePath());
    QString existing = clean;
    QString rest;
    while (true) {
        const QString canonical = QFileInfo(existing).canonicalFilePath();
        if (!canonical.isEmpty())
            return QDir::cleanPath(canonical + rest);
        const int slash = existing.lastIndexOf(QLatin1Char('/'));
        if (slash < 0 || QDir(existing).isRoot())
            return clean;
        rest.prepend(existing.mid(slash));
        existing.truncate(slash);
        if (existing.isEmpty() || existing.endsWith(QLatin1Char(':')))
            existing += QLatin1Char('/'); // the root itself, not the drive's current folder
    }
}

} // namespace

void DataDirCheck::enablePermissionLookup()
{
#ifdef Q_OS_WIN
    if (qt_ntfs_permission_lookup < 1)
        qt_ntfs_permission_lookup = 1;
#endif
}

DataDirCheck::Result DataDirCheck::check(const QString& path, const QString& currentDir)
{
    if (!currentDir.isEmpty() && isSubdirectory(path, currentDir))
        return Subdirectory;
    // Made for the user alone, like every folder of the program's data.
    if (path.trimmed().isEmpty() || !PrivateFiles::makePath(fromPlatformPath(path)))
        return CannotCreate;
    const QFileInfo info(fromPlatformPath(path));
    if (!info.isDir() || !info.isWritable() || !info.isReadable() || !info.isExecutable()) {
        qWarning() << "permission denied" << path;
        return PermissionDenied;
    }
    return Valid;
}

bool DataDirCheck::isSubdirectory(const QString& path, const QString& parentDir)
{
    const QString child = normalised(path);
    QString parent = normalised(parentDir);
    if (!parent.endsWith(QLatin1Char('/')))
        parent += QLatin1Char('/');
    return child.size() > parent.size() && child.startsWith(parent, pathCase());
}

bool DataDirCheck::isSameDirectory(const QString& a, const QString& b)
{
    return normalised(a).compare(normalised(b), pathCase()) == 0;
}

QString DataDirCheck::toPlatformPath(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

QString DataDirCheck::fromPlatformPath(const QString& path)
{
    return QDir::fromNativeSeparators(path);
}
