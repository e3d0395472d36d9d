/*
 * Opens a path for upload and classifies the result as Opened, Missing or Failed. On Unix it opens
 * the descriptor itself, checks with fstat that the opened object is a regular file, restores
 * blocking mode, then hands the descriptor to the QFile, which closes it later. On other platforms
 * it checks the path with QFileInfo, then opens it by name.
 */
#include "upload/uploadfile.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

UploadFileOpen openUploadFile(QFile& file, const QString& path, QString* error)
{
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return UploadFileOpen::Failed;
    };
    // An empty path is Missing, so no part is added and error is left untouched.
    if (path.isEmpty())
        return UploadFileOpen::Missing;
#ifdef Q_OS_UNIX
    const QByteArray name = QFile::encodeName(path);
    // Non-blocking, so that a FIFO fails at once instead of waiting for a
    // writer; a regular file does not care.
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        const int code = errno;
        // ENOTDIR means a component of the path is not a directory, so nothing can be at the path
        // either.
        if (code == ENOENT || code == ENOTDIR)
            return UploadFileOpen::Missing;
        // With O_NOFOLLOW, open fails with ELOOP when the last component of the path is a symbolic
        // link.
        if (code == ELOOP)
            return fail(QStringLiteral("a symbolic link, not sent"));
        return fail(QString::fromLocal8Bit(std::strerror(code)));
    }
    struct stat info;
    // Testing the open descriptor, not the path, means the object checked is the one that will be
    // read.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return fail(QStringLiteral("not a regular file"));
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags != -1)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    // With AutoCloseHandle the QFile closes fd when it closes; if open fails the QFile has not
    // taken it, so it is closed here.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return fail(file.errorString());
    }
    return UploadFileOpen::Opened;
#else
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return UploadFileOpen::Missing;
    if (info.isSymLink())
        return fail(QStringLiteral("a link, not sent"));
    if (!info.isFile())
        return fail(QStringLiteral("not a regular file"));
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.errorString());
    return UploadFileOpen::Opened;
#endif
}
