#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QCoreApplication;
class QTemporaryDir;

// The process a fuzz target runs in, set up once: HOME and the XDG folders
// in a temporary folder of their own (the configuration is written there at
// exit, never into the real home), the offscreen application object, and a
// sandbox holding the data directory that AppConfig names. Temporary folders
// go to /dev/shm where it can be written: SQLite syncs every statement, and
// a disk would make each input cost milliseconds.
class FuzzEnvironment
{
public:
    // From LLVMFuzzerInitialize. Silences the log unless HALVIEN_FUZZ_LOG is
    // set (a line per input would make the runs crawl).
    static FuzzEnvironment& setUp();
    static FuzzEnvironment& get();
    ~FuzzEnvironment();

    QString dataDir() const { return m_dataDir; }
    QString sandbox() const;

    // Empties every table of the database (keeping the connection and the
    // file) and removes everything else from the data directory.
    void clearData();
    // Traps when anything exists in the sandbox beside the data directory,
    // or anything under the data directory is a symbolic link: what a target
    // runs may write only inside the data directory.
    void checkConfined() const;
    // Every file and folder under dir, relative to it, sorted.
    static QStringList entriesUnder(const QString& dir);

private:
    FuzzEnvironment();

    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<QTemporaryDir> m_sandbox;
    std::unique_ptr<QCoreApplication> m_app;
    QString m_dataDir;
};
