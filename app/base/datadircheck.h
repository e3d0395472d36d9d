#pragma once

#include <QString>

// The checks a directory passes before it becomes the data directory, and the
// path spellings around them. No dialog: the first-start dialog, the
// settings dialog and the relocation build on these (DataDirValidator adds
// the message boxes).
class DataDirCheck
{
public:
    enum Result {
        Valid,
        CannotCreate,     // could not be created with its parents
        PermissionDenied, // not readable, writable and executable
        Subdirectory,     // lies inside the data directory in use
    };

    // Makes the access checks see real NTFS rights on Windows; dialogs call
    // it when they are built.
    static void enablePermissionLookup();

    // Creates path with its parents if needed and checks it. currentDir is
    // the data directory in use; when given, a directory inside it is
    // refused (before anything is created there).
    static Result check(const QString& path, const QString& currentDir = QString());

    // path lies below parentDir: parentDir followed by a separator starts
    // it. A sibling whose name merely begins with parentDir's name is not.
    static bool isSubdirectory(const QString& path, const QString& parentDir);
    static bool isSameDirectory(const QString& a, const QString& b);

    // The separators the platform shows and takes ("\" on Windows only);
    // other platforms keep the path as it is, backslashes included.
    static QString toPlatformPath(const QString& path);
    static QString fromPlatformPath(const QString& path);
};
