#pragma once

#include "report/reportsnapshot.h"

#include <QAtomicInt>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

// The EDF+ files of several measurements, one file each, written into one
// folder. Made to run on a worker thread: it works on copies of the reports
// (no card, no database) and tells its progress through signals.
class EdfExportRun : public QObject
{
    Q_OBJECT

public:
    EdfExportRun(const QVector<ReportSnapshot>& reports, const QString& folder, QObject* parent = nullptr);

    // The file name of each report (EdfExport::fileName); a name that comes
    // twice gets "_2", "_3" before its extension, so no file of the run
    // replaces another.
    static QStringList fileNames(const QVector<ReportSnapshot>& reports);
    // The names of the run that exist in the folder already.
    QStringList existingFiles() const;

    int total() const { return m_reports.size(); }
    QString folder() const { return m_folder; }

    // From any thread: the run stops before its next file. Files written
    // until then stay; each is whole.
    void cancel() { m_cancelled.storeRelaxed(1); }

public slots:
    void run();

signals:
    // done of total files are handled (written or failed).
    void progress(int done, int total);
    // failures: "<file name>: <reason>" for each report not written.
    void finished(int written, const QStringList& failures, bool cancelled);

private:
    QVector<ReportSnapshot> m_reports;
    QStringList m_names;
    QString m_folder;
    QAtomicInt m_cancelled {0};
};
