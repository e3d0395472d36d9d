#pragma once

#include <QString>

class QFile;

// File-system operations on the user's own folders that must stay safe when
// somebody else can write next to them (a shared data folder, a working
// directory, /tmp): what is removed is never reached through a symbolic
// link, and what is created can be read by the user alone (folders 0700,
// files 0600).
//
// On platforms without POSIX permissions the checks that need them pass and
// the operations fall back to Qt's.
class PrivateFiles
{
public:
    // Removes the file or folder tree at path without following any symbolic
    // link: a link is removed as a link, a folder is emptied entry by entry
    // and removed. A folder at path that belongs to another user is left
    // alone (false). True when nothing is left at path, also when nothing
    // was there.
    static bool removeTree(const QString& path, QString* error = nullptr);

    // Creates one new folder only the user can enter. False when anything,
    // a link included, exists at path already.
    static bool makeFreshDir(const QString& path, QString* error = nullptr);

    // Creates path with its missing parents; each folder it creates is
    // 0700. True when path is a folder afterwards.
    static bool makePath(const QString& path, QString* error = nullptr);

    // Creates base/relative folder by folder, refusing any part of relative
    // that exists as something else than a real folder (a symbolic link
    // could lead out of base). base itself must exist.
    static bool makePathInside(const QString& base, const QString& relative, QString* error = nullptr);

    // Creates an empty file only the user can read and write, unless
    // something exists at path already. False when it could not be made.
    static bool createPrivateFile(const QString& path, QString* error = nullptr);

    // Opens path for writing, truncated, as a regular file of its own: a
    // new file is created readable by its owner only (0600), and a symbolic
    // link, a FIFO or a device at the path is refused (a FIFO at once, not
    // after waiting for a reader). For files the user names: exports.
    static bool openForWriting(QFile& file, const QString& path, QString* error = nullptr);

    // A file the user names may replace one already there; the old one must
    // survive a write that fails (a full disk). replacementPath() says where
    // to write: path itself when no regular file is there (openForWriting()
    // then refuses a link, FIFO or device), otherwise a new private scratch
    // file beside it (path again when the folder takes no new file).
    static QString replacementPath(const QString& path);
    // Ends a write to written, as replacementPath(path) gave it: a whole
    // scratch file is renamed over path, the scratch file of a failed write
    // (whole false) is removed. A write in place (written == path) is left
    // to its writer. False when the write failed or the rename fails (the
    // scratch file is removed then).
    static bool finishReplacement(const QString& written, const QString& path, bool whole, QString* error = nullptr);

    // Takes group and other rights away from the user's own file (to 0600)
    // or folder (to 0700). Others' files, links and missing paths are left
    // as they are.
    static void tighten(const QString& path);
    // tighten() for path and the folders below it, down to depth levels.
    static void tightenTree(const QString& path, int depth);

    // A regular file (not a link) that belongs to the user and that nobody
    // else may write: safe to take settings from.
    static bool isOwnedPrivateFile(const QString& path);
    // A real folder (not a link) that belongs to the user and that nobody
    // else may write into.
    static bool isOwnedPrivateDir(const QString& path);
    // Whether path is a symbolic link (a dangling one too).
    static bool isSymLink(const QString& path);

    // Copies the regular file from (never through a link) to a new file at
    // to that only the user can read, and makes it survive a power loss
    // before returning: the data and the folder entry are synced. The copy
    // is written under a temporary name beside to and gets its name when it
    // is complete, so to is either missing or whole. Nothing at to is ever
    // replaced; after a failure nothing is left there. *osError holds the
    // system's error number of a failure (ENOSPC: the disk is full).
    static bool copyDurably(const QString& from, const QString& to, QString* error = nullptr,
                            int* osError = nullptr);
    // Gives the regular file from a second name to on the same file system
    // (a hard link), synced like copyDurably(). Fails where the file system
    // has no such links or the two lie on different file systems.
    static bool linkDurably(const QString& from, const QString& to, QString* error = nullptr,
                            int* osError = nullptr);
    // Makes what was created, renamed or removed in the folder path survive
    // a power loss.
    static bool syncFolder(const QString& path, QString* error = nullptr);

    // Both regular files hold the same bytes (or are one file).
    static bool sameContent(const QString& a, const QString& b);
    // Both paths lie on one file system (a missing path counts by its
    // nearest existing parent).
    static bool sameFileSystem(const QString& a, const QString& b);
};
