/*
 * Writes a batch of report snapshots as EDF files into one folder, from whatever thread calls
 * run(). The file names are worked out once in the constructor, so existingFiles() can be checked
 * before the run and run() then writes under exactly those names, pairing name i with report i.
 * run() checks the cancel flag before each file, emits progress after each one, written or failed,
 * and ends with a single finished signal.
 */
#include "report/edfexportrun.h"

#include "report/edfexport.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

EdfExportRun::EdfExportRun(const QVector<ReportSnapshot>& reports, const QString& folder, QObject* parent)
    : QObject(parent)
    , m_reports(reports)
    , m_names(fileNames(reports))
    , m_folder(folder)
{
}

QStringList EdfExportRun::fileNames(const QVector<ReportSnapshot>& reports)
{
    QStringList names;
    QSet<QString> taken;
    for (const ReportSnapshot& report : reports) {
        const QString name = EdfExport::fileName(report);
        QString unique = name;
        const QString stem = QFileInfo(name).completeBaseName();
        // completeBaseName drops only the last suffix, so three reports named "a.edf" give a.edf,
        // a_2.edf and a_3.edf; the taken set also catches a generated name that equals a later
        // original.
        for (int n = 2; taken.contains(unique); ++n)
            unique = QStringLiteral("%1_%2.edf").arg(stem).arg(n);
        taken.insert(unique);
        names << unique;
    }
    return names;
}

QStringList EdfExportRun::existingFiles() const
{
    QStringList existing;
    const QDir dir(m_folder);
    for (const QString& name : m_names) {
        // A dangling link counts: the export would refuse to write through it.
        const QFileInfo info(dir.filePath(name));
        if (info.exists() || info.isSymLink())
            existing << name;
    }
    return existing;
}

void EdfExportRun::run()
{
    const QDir dir(m_folder);
    int written = 0;
    QStringList failures;
    bool cancelled = false;
    for (int i = 0; i < m_reports.size(); ++i) {
        // Checked only between files, so a file already being written always completes before the
        // run stops.
        if (m_cancelled.loadRelaxed()) {
            cancelled = true;
            break;
        }
        QString error;
        if (EdfExport::write(m_reports.at(i), dir.filePath(m_names.at(i)), &error) == EdfExport::Written)
            ++written;
        else
            failures << m_names.at(i) + QStringLiteral(": ") + error;
        // Sent for failed files too, so done reaches total unless the run is cancelled.
        emit progress(i + 1, m_reports.size());
    }
    emit finished(written, failures, cancelled);
}
