#pragma once

#include <QObject>
#include <QString>

class QWidget;

// What the program makes sure of before it opens its main window on a data
// folder: that no other copy of the program uses the folder, and that the
// database in it can be read. Each problem is told to the user in a message
// box; a damaged database is never written to, and replaced by a new one
// only after the user agreed and it was moved aside.
class DataDirGuard : public QObject
{
    Q_OBJECT

public:
    // False when the program must not go on with dataDir (the user has been
    // told why).
    static bool prepare(QWidget* parent, const QString& dataDir);

    // The message texts, for the tests.
    static QString inUseText(const QString& dataDir);
    static QString damagedText(const QString& file, const QString& asideName);
    static QString unreadableText(const QString& file);
    static QString notMovedText(const QString& file);
    static QString unusableFolderText(const QString& dataDir);
};
