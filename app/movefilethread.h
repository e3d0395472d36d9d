#pragma once

#include <QString>
#include <QStringList>
#include <QThread>

class DbOperator;

// Moves the database and the device folders of the data directory to a new
// directory in the background. Use: setDest(), setSource() (on the GUI
// thread, after dataDir names the new directory), start(); moveFinish()
// comes in every case.
//
// The original of a file is deleted only after it is complete at the new
// place. If the database cannot be copied, nothing is moved, dataDir is set
// back to the source directory and moveFailed() tells why, before
// moveFinish().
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

    // Valid after moveFinish().
    bool databaseMoved() const { return m_databaseMoved; }
    QString errorString() const { return m_error; }
    // Files of stored measurements that could not be moved and stayed.
    QStringList filesLeftBehind() const { return m_leftBehind; }

signals:
    void moveFinish();
    void moveFailed(const QString& reason);

protected:
    void run() override;

private:
    void moveFolder(const QString& from, const QString& to, const QString& sn, DbOperator& db);
    bool moveFile(const QString& from, const QString& to);
    // Lets dataDir name the directory that holds the database, on the GUI
    // thread, and releases the database file.
    void settle(const QString& dataDir);

    QString m_dest;
    QString m_source;
    int m_stepCount = 0;
    QStringList m_moveList;
    QString m_current; // the device folder being moved

    bool m_pinned = false;
    bool m_databaseMoved = false;
    QString m_error;
    QStringList m_leftBehind;
};
