/*
 * Keeps the program's files private to the user and makes its writes and copies reach the disk.
 * The helpers create owner-only folders and files, narrow the rights of existing entries, remove
 * trees without following links, replace files through scratch names, and copy or hard-link files
 * with the data and the folder entry synced. On Unix they use POSIX calls with O_NOFOLLOW and
 * folder descriptors, comparing device and inode where an entry could change between looks. On
 * other platforms they fall back on QFile and QDir with fewer checks. Failures come back as false,
 * with text in an optional QString* and, for copies and links, the errno in an optional int*.
 */
#include "app/base/privatefiles.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#endif

namespace {

// Always returns false, so callers can write "return ok || failWith(...)"; a null error pointer is
// allowed.
bool failWith(QString* error, const QString& why)
{
    if (error)
        *error = why;
    return false;
}

#ifdef Q_OS_UNIX

// Reads errno when called, so it must come before any call that may change errno.
QString errnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

QByteArray nativePath(const QString& path)
{
    return QFile::encodeName(QDir::cleanPath(path));
}

// Deep trees do not come from this program; a loop of bind mounts would.
constexpr int kMaxDepth = 32;

// Declared ahead because emptyFolder and removeEntry call each other for nested folders.
bool removeEntry(int parentFd, const char* name, bool top, int depth, QString* error);

// Removes everything inside the open folder fd.
bool emptyFolder(int fd, int depth, QString* error)
{
    // fdopendir takes over the descriptor it gets and closedir closes it, so a duplicate is handed
    // over and fd stays open for the unlinkat calls.
    const int listFd = dup(fd);
    if (listFd < 0)
        return failWith(error, errnoText());
    DIR* dir = fdopendir(listFd);
    if (!dir) {
        close(listFd);
        return failWith(error, errnoText());
    }
    // Names are gathered first and removed after the listing is closed, so readdir never walks a
    // folder that is shrinking under it.
    QList<QByteArray> names;
    while (dirent* entry = readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        names.append(QByteArray(entry->d_name));
    }
    closedir(dir);
    bool ok = true;
    for (const QByteArray& name : qAsConst(names))
        ok = removeEntry(fd, name.constData(), false, depth + 1, error) && ok;
    return ok;
}

bool removeEntry(int parentFd, const char* name, bool top, int depth, QString* error)
{
    struct stat st {};
    // AT_SYMLINK_NOFOLLOW describes a link as the link itself; an entry already gone (ENOENT)
    // counts as removed.
    if (fstatat(parentFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT || failWith(error, errnoText());
    if (!S_ISDIR(st.st_mode)) {
        // Files, links, sockets: the entry itself goes, whatever it points at.
        if (unlinkat(parentFd, name, 0) != 0 && errno != ENOENT)
            return failWith(error, QStringLiteral("%1: %2").arg(QFile::decodeName(name), errnoText()));
        return true;
    }
    // Ownership is checked only for the named top folder; entries below it are removed whoever
    // owns them.
    if (top && st.st_uid != geteuid())
        return failWith(error, QStringLiteral("%1 belongs to another user").arg(QFile::decodeName(name)));
    // The top folder is depth 0 and each level of emptyFolder adds one, so nesting past 32 levels
    // stops the removal.
    if (depth > kMaxDepth)
        return failWith(error, QStringLiteral("folders nested too deep"));
    // O_NOFOLLOW: the folder may have been swapped for a link since the
    // look above; then the open fails instead of entering the link.
    const int fd = openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return failWith(error, QStringLiteral("%1: %2").arg(QFile::decodeName(name), errnoText()));
    struct stat opened {};
    // The opened folder must have the same device and inode as the one looked at by fstatat;
    // otherwise another entry took its place between the two calls.
    const bool same = fstat(fd, &opened) == 0 && opened.st_dev == st.st_dev && opened.st_ino == st.st_ino;
    const bool emptied = same && emptyFolder(fd, depth, error);
    close(fd);
    if (!same)
        return failWith(error, QStringLiteral("%1 changed while it was removed").arg(QFile::decodeName(name)));
    if (!emptied)
        return false;
    // AT_REMOVEDIR removes the now-empty folder; ENOENT again counts as done.
    if (unlinkat(parentFd, name, AT_REMOVEDIR) != 0 && errno != ENOENT)
        return failWith(error, QStringLiteral("%1: %2").arg(QFile::decodeName(name), errnoText()));
    return true;
}

// lstat, so a final symbolic link is described, not its target.
bool lstatPath(const QString& path, struct stat* st)
{
    return lstat(nativePath(path).constData(), st) == 0;
}

bool failWithErrno(QString* error, int* osError, const QString& what)
{
    // errno is saved before anything else can overwrite it; osError receives the raw code for the
    // caller.
    const int code = errno;
    if (osError)
        *osError = code;
    return failWith(error, QStringLiteral("%1: %2").arg(what, QString::fromLocal8Bit(std::strerror(code))));
}

// Loops over short writes and retries on EINTR; any other error returns false with errno still
// set.
bool writeAll(int fd, const char* data, ssize_t size)
{
    while (size > 0) {
        const ssize_t n = write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

// The nearest part of path that exists, for the device it lies on.
bool statNearest(const QString& path, struct stat* st)
{
    // Climbs parents until stat succeeds: for /mnt/usb/new/data where only /mnt/usb exists, the
    // device of /mnt/usb is used. Reaching a root whose parent is itself returns false.
    QString p = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    while (stat(nativePath(p).constData(), st) != 0) {
        const QString parent = QFileInfo(p).absolutePath();
        if (parent == p)
            return false;
        p = parent;
    }
    return true;
}

#endif

// A name beside target that nobody uses: the copy is made there and gets
// target's name only once it is whole.
QString partName(const QString& target)
{
    // For /d/data/x.db this gives /d/data/.x.db.<48 random bits in base 36>.part, in the same
    // folder so it lies on the target's file system.
    const QFileInfo info(target);
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() + QLatin1Char('.')
        + QString::number(QRandomGenerator::global()->generate64() & 0xffffffffffffULL, 36)
        + QStringLiteral(".part");
}

} // namespace

bool PrivateFiles::removeTree(const QString& path, QString* error)
{
    if (path.isEmpty())
        return failWith(error, QStringLiteral("no path"));
    // "x/.." would be cleaned into x's parent: a path that climbs is never
    // what a caller meant to remove.
    const QStringList parts = QDir::fromNativeSeparators(path).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // Split before cleaning: "a/b/.." and "../a" are refused, "a/./b" passes because only a final
    // "." is refused.
    if (parts.isEmpty() || parts.contains(QLatin1String("..")) || parts.last() == QLatin1String("."))
        return failWith(error, QStringLiteral("%1 does not name an entry of its folder").arg(path));
    const QString clean = QDir::cleanPath(QDir::fromNativeSeparators(path));
    const QFileInfo info(clean);
    // After cleaning, a root or a path without a final name is refused.
    if (info.fileName().isEmpty() || info.isRoot())
        return failWith(error, QStringLiteral("%1 does not name an entry of its folder").arg(path));
#ifdef Q_OS_UNIX
    // The parent is the caller's folder (the data directory), taken as it
    // is; nothing below it is ever followed.
    const int parentFd = open(nativePath(info.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parentFd < 0)
        return errno == ENOENT || failWith(error, QStringLiteral("%1: %2").arg(info.absolutePath(), errnoText()));
    const bool ok = removeEntry(parentFd, QFile::encodeName(info.fileName()).constData(), true, 0, error);
    close(parentFd);
    return ok;
#else
    // A link or junction is removed as itself; its target is left alone.
    if (info.isSymLink() || info.isJunction())
        return QFile::remove(clean) || failWith(error, QStringLiteral("cannot remove the link %1").arg(clean));
    // Nothing there counts as removed.
    if (!info.exists())
        return true;
    if (!info.isDir())
        return QFile::remove(clean) || failWith(error, QStringLiteral("cannot remove %1").arg(clean));
    return QDir(clean).removeRecursively() || failWith(error, QStringLiteral("cannot remove %1").arg(clean));
#endif
}

bool PrivateFiles::makeFreshDir(const QString& path, QString* error)
{
#ifdef Q_OS_UNIX
    // mkdir fails on anything already at path, a link included, so success means a new folder with
    // rights no wider than 0700.
    if (mkdir(nativePath(path).constData(), 0700) != 0)
        return failWith(error, QStringLiteral("%1: %2").arg(path, errnoText()));
    return true;
#else
    if (QFileInfo(path).exists() || QFileInfo(path).isSymLink())
        return failWith(error, QStringLiteral("%1 exists already").arg(path));
    return QDir().mkdir(path) || failWith(error, QStringLiteral("cannot create %1").arg(path));
#endif
}

bool PrivateFiles::makePath(const QString& path, QString* error)
{
    const QString clean = QDir::cleanPath(QDir::fromNativeSeparators(path));
    if (clean.isEmpty())
        return failWith(error, QStringLiteral("no path"));
#ifdef Q_OS_UNIX
    // An existing folder is accepted as it is; its rights are not changed here.
    if (QFileInfo(clean).isDir())
        return true;
    const QString parent = QFileInfo(clean).absolutePath();
    // Parents are made first by recursion; at a root absolutePath equals the path itself, which
    // stops it.
    if (parent != QFileInfo(clean).absoluteFilePath() && !makePath(parent, error))
        return false;
    // EEXIST is tolerated only when a real folder now stands there, made meanwhile by another
    // thread or process.
    if (mkdir(nativePath(clean).constData(), 0700) != 0 && !(errno == EEXIST && QFileInfo(clean).isDir()))
        return failWith(error, QStringLiteral("%1: %2").arg(clean, errnoText()));
    return true;
#else
    return QDir().mkpath(clean) || failWith(error, QStringLiteral("cannot create %1").arg(clean));
#endif
}

bool PrivateFiles::makePathInside(const QString& base, const QString& relative, QString* error)
{
    if (!QFileInfo(base).isDir())
        return failWith(error, QStringLiteral("%1 is not a folder").arg(base));
    // relative is cleaned first, so "a/../b" becomes "b"; a ".." survives only when it climbs out,
    // as in "../x", and is refused below.
    const QStringList parts = QDir::cleanPath(QDir::fromNativeSeparators(relative)).split(QLatin1Char('/'),
                                                                                           Qt::SkipEmptyParts);
    QString path = QDir::cleanPath(base);
    for (const QString& part : parts) {
        if (part == QLatin1String("..") || part == QLatin1String("."))
            return failWith(error, QStringLiteral("%1 leaves %2").arg(relative, base));
        path += QLatin1Char('/') + part;
        // Each component is checked for a link before it is used, so the walk never leaves base
        // through one.
        if (isSymLink(path))
            return failWith(error, QStringLiteral("%1 is a symbolic link").arg(path));
        const QFileInfo info(path);
        if (info.exists()) {
            if (!info.isDir())
                return failWith(error, QStringLiteral("%1 is not a folder").arg(path));
            continue;
        }
        // A failed creation is still accepted when a real, unlinked folder stands there
        // afterwards.
        if (!makeFreshDir(path, error) && !(QFileInfo(path).isDir() && !isSymLink(path)))
            return false;
    }
    return true;
}

bool PrivateFiles::createPrivateFile(const QString& path, QString* error)
{
#ifdef Q_OS_UNIX
    // O_EXCL with O_NOFOLLOW fails on anything at path, a dangling link included; the new file is
    // empty and 0600.
    const int fd = open(nativePath(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return failWith(error, QStringLiteral("%1: %2").arg(path, errnoText()));
    close(fd);
    return true;
#else
    QFile file(path);
    // NewOnly refuses an existing file.
    if (file.exists() || !file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return failWith(error, QStringLiteral("cannot create %1").arg(path));
    file.close();
    return true;
#endif
}

void PrivateFiles::tighten(const QString& path)
{
#ifdef Q_OS_UNIX
    struct stat st {};
    // lstat, so a link's target is never changed; entries of other users are skipped.
    if (!lstatPath(path, &st) || st.st_uid != geteuid())
        return;
    // Mode 0755 gives loose 0055 and is changed to 0700; a file at 0600 has no loose bits and is
    // left as it is.
    const mode_t loose = st.st_mode & (S_IRWXG | S_IRWXO);
    if (loose == 0)
        return;
    // Only folders and regular files are changed; links, devices and sockets are left.
    if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode))
        return;
    if (chmod(nativePath(path).constData(), st.st_mode & S_IRWXU) != 0)
        qWarning().noquote() << "cannot make" << path << "private:" << errnoText();
#else
    // No rights are changed on other platforms.
    Q_UNUSED(path)
#endif
}

void PrivateFiles::tightenTree(const QString& path, int depth)
{
    tighten(path);
    // With depth 2 the call covers the path, its subfolders and theirs. A linked top path is not
    // entered, and NoSymLinks keeps linked subfolders out. Hidden adds dot folders.
    if (depth <= 0 || isSymLink(path))
        return;
    const QFileInfoList folders
        = QDir(path).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks | QDir::Hidden);
    for (const QFileInfo& folder : folders)
        tightenTree(folder.filePath(), depth - 1);
}

bool PrivateFiles::isOwnedPrivateFile(const QString& path)
{
#ifdef Q_OS_UNIX
    struct stat st {};
    // Regular, owned by the effective user, and writable by nobody else; reading by others is
    // still allowed.
    return lstatPath(path, &st) && S_ISREG(st.st_mode) && st.st_uid == geteuid()
        && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
#else
    // Other platforms only check that it is a plain file and not a link.
    const QFileInfo info(path);
    return info.isFile() && !info.isSymLink();
#endif
}

bool PrivateFiles::isOwnedPrivateDir(const QString& path)
{
#ifdef Q_OS_UNIX
    struct stat st {};
    return lstatPath(path, &st) && S_ISDIR(st.st_mode) && st.st_uid == geteuid()
        && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
#else
    const QFileInfo info(path);
    return info.isDir() && !info.isSymLink();
#endif
}

bool PrivateFiles::isSymLink(const QString& path)
{
#ifdef Q_OS_UNIX
    struct stat st {};
    return lstatPath(path, &st) && S_ISLNK(st.st_mode);
#else
    const QFileInfo info(path);
    return info.isSymLink() || info.isJunction();
#endif
}

QString PrivateFiles::replacementPath(const QString& path)
{
    const QFileInfo target(path);
    // Anything but an existing regular file returns path itself; finishReplacement then sees
    // written == path and treats it as an in-place write.
    if (path.isEmpty() || !target.exists() || target.isSymLink() || !target.isFile())
        return path;
    QString reason;
    // Up to 8 names; createPrivateFile is exclusive, so a name already taken moves on to the next
    // try.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const QString scratch = target.absolutePath()
            + QStringLiteral("/.%1.%2.part")
                  .arg(target.fileName())
                  .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        if (createPrivateFile(scratch, &reason))
            return scratch;
    }
    // A folder the user may not add to can still hold a file the user may
    // write: that file is written in place, as it always could be.
    qWarning() << "no scratch file beside" << path << "(" << reason << "): it is written in place";
    return path;
}

bool PrivateFiles::finishReplacement(const QString& written, const QString& path, bool whole, QString* error)
{
    // Writing in place, the writer removes what it wrote itself: whatever
    // refused it (a link, a device) is not ours to remove.
    if (written == path)
        return whole;
    // A partial scratch file is removed and the old file stays untouched.
    if (!whole) {
        QFile::remove(written);
        return false;
    }
#ifdef Q_OS_UNIX
    // rename() puts the new file in place in one step: the old one is there
    // until it is.
    if (::rename(QFile::encodeName(written).constData(), QFile::encodeName(path).constData()) != 0) {
        const QString reason = errnoText();
        QFile::remove(written);
        return failWith(error, QStringLiteral("%1: %2").arg(path, reason));
    }
#else
    // QFile::rename does not replace an existing file, so the old one is removed first.
    QFile::remove(path);
    if (!QFile::rename(written, path)) {
        QFile::remove(written);
        return failWith(error, QStringLiteral("%1 cannot be replaced").arg(path));
    }
#endif
    return true;
}

bool PrivateFiles::openForWriting(QFile& file, const QString& path, QString* error)
{
    if (path.isEmpty()) {
        if (error)
            *error = QStringLiteral("no file name");
        return false;
    }
#ifdef Q_OS_UNIX
    const QByteArray name = QFile::encodeName(path);
    // Non-blocking, so a FIFO placed at the path fails at once instead of
    // waiting for a reader; a regular file does not care.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    if (fd < 0) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    struct stat info;
    // Checked on the opened descriptor: a device or FIFO opened above is refused and closed.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        if (error)
            *error = QStringLiteral("not a regular file");
        return false;
    }
    // Blocking mode is restored so QFile's writes wait as usual.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags != -1)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    // With AutoCloseHandle the QFile owns fd once open succeeds; on failure it is closed here.
    if (!file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
#else
    file.setFileName(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
#endif
}

bool PrivateFiles::syncFolder(const QString& path, QString* error)
{
#ifdef Q_OS_UNIX
    const int fd = open(nativePath(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return failWith(error, QStringLiteral("%1: %2").arg(path, errnoText()));
    // Some file systems cannot sync a folder (EINVAL); their entries are
    // then as safe as they can be made.
    const bool ok = fsync(fd) == 0 || errno == EINVAL || errno == EROFS;
    // The reason is taken before close can change errno.
    const QString why = ok ? QString() : errnoText();
    close(fd);
    return ok || failWith(error, QStringLiteral("%1: %2").arg(path, why));
#else
    Q_UNUSED(path)
    Q_UNUSED(error)
    return true;
#endif
}

bool PrivateFiles::copyDurably(const QString& from, const QString& to, QString* error, int* osError)
{
    if (osError)
        *osError = 0;
    const QString target = QDir::cleanPath(QDir::fromNativeSeparators(to));
    const QString part = partName(target);
#ifdef Q_OS_UNIX
    // The source is opened without following a final link, then checked by fstat to be a regular
    // file.
    const int in = open(nativePath(from).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0)
        return failWithErrno(error, osError, from);
    struct stat st {};
    if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(in);
        return failWith(error, QStringLiteral("%1 is not a regular file").arg(from));
    }
    struct stat existing {};
    // lstat, so even a dangling link at target makes the copy fail before any byte is read.
    if (lstatPath(target, &existing)) {
        close(in);
        return failWith(error, QStringLiteral("%1 exists already").arg(target));
    }
    // The scratch file is created exclusively with 0600.
    const int out = open(nativePath(part).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out < 0) {
        const bool failed = failWithErrno(error, osError, part);
        close(in);
        return failed;
    }
    // Takes errno into the error before the close and unlink calls can overwrite it, then removes
    // the scratch file.
    auto giveUp = [&](const QString& what) {
        const bool failed = failWithErrno(error, osError, what);
        close(in);
        if (out >= 0)
            close(out);
        unlink(nativePath(part).constData());
        return failed;
    };

    // 64 KiB per read; read returning 0 means the end of the source.
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    while (true) {
        const ssize_t n = read(in, buffer.data(), size_t(buffer.size()));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return giveUp(from);
        }
        if (n == 0)
            break;
        if (!writeAll(out, buffer.constData(), n))
            return giveUp(target);
    }
    // The bytes must be on the disk before anything relies on the copy
    // (its original is removed next).
    if (fsync(out) != 0)
        return giveUp(target);
    // A failed close can report a write that did not succeed; its errno is kept because close(in)
    // may change it.
    const int closed = close(out);
    const int closeErrno = errno;
    close(in);
    if (closed != 0) {
        errno = closeErrno;
        unlink(nativePath(part).constData());
        return failWithErrno(error, osError, target);
    }

    // link() never replaces what another hand put at target meanwhile;
    // rename() is the way on file systems without links.
    if (link(nativePath(part).constData(), nativePath(target).constData()) == 0) {
        unlink(nativePath(part).constData());
    } else if (errno == EEXIST) {
        unlink(nativePath(part).constData());
        return failWith(error, QStringLiteral("%1 exists already").arg(target));
    } else if (lstatPath(target, &existing)) {
        unlink(nativePath(part).constData());
        return failWith(error, QStringLiteral("%1 exists already").arg(target));
    } else if (rename(nativePath(part).constData(), nativePath(target).constData()) != 0) {
        const bool failed = failWithErrno(error, osError, target);
        unlink(nativePath(part).constData());
        return failed;
    }
    QString why;
    // The target's folder is synced so the new name persists; if not, the copy is removed and
    // false is returned.
    if (!syncFolder(QFileInfo(target).absolutePath(), &why)) {
        // The copy is whole but its name may not outlive a power loss: do
        // not let the caller remove the original on its strength.
        unlink(nativePath(target).constData());
        return failWith(error, why);
    }
    return true;
#else
    if (QFileInfo::exists(target) || isSymLink(target))
        return failWith(error, QStringLiteral("%1 exists already").arg(target));
    QFile source(from);
    if (!QFileInfo(from).isFile() || isSymLink(from) || !source.open(QIODevice::ReadOnly))
        return failWith(error, QStringLiteral("cannot read %1").arg(from));
    QFile copy(part);
    if (!copy.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return failWith(error, QStringLiteral("cannot create %1").arg(part));
    while (!source.atEnd()) {
        const QByteArray chunk = source.read(1 << 16);
        // An empty read with an error set stops the copy and removes the partial file.
        if (chunk.isEmpty() && source.error() != QFileDevice::NoError) {
            copy.remove();
            return failWith(error, source.errorString());
        }
        if (copy.write(chunk) != chunk.size()) {
            const QString why = copy.errorString();
            copy.remove();
            return failWith(error, why);
        }
    }
    // This path only flushes to the operating system; no sync to the disk follows.
    if (!copy.flush()) {
        const QString why = copy.errorString();
        copy.remove();
        return failWith(error, why);
    }
    copy.close();
    // QFile::rename() does not replace an existing file.
    if (!QFile::rename(part, target)) {
        QFile::remove(part);
        return failWith(error, QStringLiteral("cannot name the copy %1").arg(target));
    }
    return true;
#endif
}

bool PrivateFiles::linkDurably(const QString& from, const QString& to, QString* error, int* osError)
{
    if (osError)
        *osError = 0;
#ifdef Q_OS_UNIX
    struct stat st {};
    // from must be a regular file, not a link.
    if (!lstatPath(from, &st) || !S_ISREG(st.st_mode))
        return failWith(error, QStringLiteral("%1 is not a regular file").arg(from));
    // link never replaces an existing to; osError carries the errno, such as EXDEV when the two
    // paths lie on different file systems.
    if (link(nativePath(from).constData(), nativePath(to).constData()) != 0)
        return failWithErrno(error, osError, to);
    QString why;
    // If the new name cannot be synced it is removed; from is left as it was.
    if (!syncFolder(QFileInfo(to).absolutePath(), &why)) {
        unlink(nativePath(to).constData());
        return failWith(error, why);
    }
    return true;
#else
    Q_UNUSED(from)
    Q_UNUSED(to)
    return failWith(error, QStringLiteral("no hard links here"));
#endif
}

bool PrivateFiles::sameContent(const QString& a, const QString& b)
{
    // A link never compares equal, even to its own target.
    if (isSymLink(a) || isSymLink(b))
        return false;
    QFile fa(a);
    QFile fb(b);
    // Different sizes return false without reading.
    if (!QFileInfo(a).isFile() || !QFileInfo(b).isFile() || fa.size() != fb.size())
        return false;
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly))
        return false;
    while (!fa.atEnd()) {
        const QByteArray ca = fa.read(1 << 16);
        const QByteArray cb = fb.read(1 << 16);
        // An empty chunk before the end, from a read error or a file that shrank, returns false
        // instead of looping.
        if (ca != cb || ca.isEmpty())
            return false;
    }
    // True only when b ends where a ends.
    return fb.atEnd();
}

bool PrivateFiles::sameFileSystem(const QString& a, const QString& b)
{
#ifdef Q_OS_UNIX
    struct stat sa {};
    struct stat sb {};
    // Uses the nearest existing ancestor of each path, so a folder not yet created can be
    // compared.
    return statNearest(a, &sa) && statNearest(b, &sb) && sa.st_dev == sb.st_dev;
#else
    // Compares the first two characters, drive letter and colon, case-insensitively: "C:/a" and
    // "c:/b" count as one file system.
    return QFileInfo(a).absoluteFilePath().left(2).compare(QFileInfo(b).absoluteFilePath().left(2),
                                                             Qt::CaseInsensitive) == 0;
#endif
}
