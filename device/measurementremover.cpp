#include "device/measurementremover.h"

#include "db/dboperator.h"
#include "device/devicefiles.h"

#include <QDebug>
#include <QFile>

MeasurementRemover::MeasurementRemover(DbOperator& db, const QString& dataDir)
    : m_db(db)
    , m_dataDir(dataDir)
{
}

bool MeasurementRemover::remove(const QString& sn, CHECKFUNC type, const QString& key)
{
    m_filesLeft.clear();
    if (sn.isEmpty() || key.isEmpty())
        return false;
    {
        DbOperator::Transaction transaction(m_db);
        if (!m_db.deleteCheck(sn, type, key) || (transaction.isActive() && !transaction.commit())) {
            qWarning().noquote() << "measurement" << key + sn << "not deleted; its files stay";
            return false;
        }
    }
    // Only inside the measurement's own wave folder; types without wave
    // files have none, and a serial number that is not a plain folder name
    // gives none.
    const QString folder = DeviceFiles::waveFolder(m_dataDir, sn, type);
    const QStringList names = DeviceFiles::measurementFiles(folder, key);
    for (const QString& name : names) {
        // A link goes as a link; what it points to is not the measurement's.
        const QString path = folder + QLatin1Char('/') + name;
        if (!QFile::remove(path)) {
            qWarning().noquote() << "could not delete" << path;
            m_filesLeft.append(path);
        }
    }
    return true;
}
