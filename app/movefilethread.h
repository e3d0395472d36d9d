#pragma once

#include <QString>
#include <QStringList>
#include <QThread>
#include <QVector>

class DbOperator;

// Moves the database and the device folders of the data directory to a new
// directory in the background. Use: setDest(), setSource() (on the GUI
// thread, after dataDir names the new directory), start(); moveFinish()
// comes in every case.
//
// Nothing is lost whenever the process or the power stops: the wave files of
// the stored measurements are first given their place in the new directory
// (a second name on the same file system, a synced copy elsewhere), then the
// database is copied and synced, then config.ini is made to name the new
// directory, and only then are the originals removed. Until config.ini names
// it, the old directory is whole; from then on, the new one is.
//
// If anything before that fails (a full disk, a database already there,
// another copy of the program working there), nothing is moved, what was
// copied is removed again, dataDir is set back to the source directory and
// moveFailed() tells why, before moveFinish(). Single files that cannot be
// moved stay behind (filesLeftBehind()) and the move goes on.
class MoveFileThread : public QThread
{
    Q_OBJECT

public:
    explicit MoveFileThread(QObject* parent = nullptr);
    ~MoveFileThread() override;

    // Paths may use the platform's separators.
    void setDest(const QString& path);
    // Reads the devices from the database and picks the device folders to
    // move.
    void setSource(const QString& path);

    int stepCount() const { return m_stepCount; }
    QStringList moveList() const { return m_moveList; }

    enum Failure {
        NoFailure,
        DestinationInUse, // another copy of the program works there
        DatabaseExists,   // another database is there already
        NoSpace,          // the data does not fit
        SettingsNotSaved, // config.ini could not be made to name it
        CopyFailed,       // anything else
    };

    // Valid after moveFinish().
    bool databaseMoved() const { return m_databaseMoved; }
    Failure failure() const { return m_failure; }
    QString errorString() const { return m_error; }
    // Files of stored measurements that could not be moved and stayed.
    QStringList filesLeftBehind() const { return m_leftBehind; }

    // Points of a move after which a test stops the process, to see what a
    // crash or a power loss there leaves.
    enum Stage {
        FilesCopied,      // wave files have their new place, originals kept
        DatabaseCopied,   // the database copy is synced, config.ini not yet
        DataDirSaved,     // config.ini names the new directory, originals kept
        OriginalsRemoved, // only the final save is left
    };
    using StageHook = void (*)(Stage);
    static void setStageHook(StageHook hook);

    // Where the free space of a folder is read from; tests put their own
    // figure in. nullptr restores the file system's.
    using FreeSpaceFunction = qint64 (*)(const QString& folder);
    static void setFreeSpaceFunction(FreeSpaceFunction function);

signals:
    void moveFinish();
    void moveFailed(const QString& reason);

protected:
    void run() override;

private:
    struct Placement {
        QString sn;
        QString from;
        QString to;
        qint64 size = 0;
        bool placed = false;  // the file is whole at to
        bool created = false; // this run put it there
    };

    void collect(const QString& from, const QString& to, const QString& sn, DbOperator& db);
    bool enoughSpace() const;
    bool placeFiles();
    void undoPlacements();
    void removeOriginals();
    void fail(Failure failure, const QString& reason);
    // Lets dataDir name the directory that holds the database, on the GUI
    // thread, releases the database file and, after a move, saves the
    // settings.
    void settle(const QString& dataDir, bool save);

    QString m_dest;
    QString m_source;
    int m_stepCount = 0;
    QStringList m_moveList;
    QString m_current; // the device folder being moved

    QVector<Placement> m_placements;
    bool m_pinned = false;
    bool m_databaseMoved = false;
    Failure m_failure = NoFailure;
    QString m_error;
    QStringList m_leftBehind;
};
