#pragma once

#include <QObject>
#include <QString>

class QWidget;

// The checks a directory passes before it becomes the data directory. The
// first-start dialog and the settings dialog share them, and their messages.
class DataDirValidator : public QObject
{
    Q_OBJECT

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

    // check() plus the message box the user sees for a failure. True when
    // the directory can be used.
    static bool validate(QWidget* parent, const QString& path, const QString& currentDir = QString());

    // path lies below parentDir: parentDir followed by a separator starts
    // it. A sibling whose name merely begins with parentDir's name is not.
    static bool isSubdirectory(const QString& path, const QString& parentDir);
    static bool isSameDirectory(const QString& a, const QString& b);

    // The separators the platform shows and takes ("\" on Windows only);
    // other platforms keep the path as it is, backslashes included.
    static QString toPlatformPath(const QString& path);
    static QString fromPlatformPath(const QString& path);

    static QString permissionTitle();
    static QString permissionText();
    static QString subdirectoryText();
};
