/*
 * Turns a finished download folder into stored data. It reads and checks the device record, then
 * writes the device, its users and each supported type's measurements inside one database
 * transaction. Only after the commit does it move the measurement-named wave files into the data
 * directory. It then removes the folder in every outcome except a refused path. Each import call
 * resets failure() and keptBack(), so both describe only the latest call.
 */
#include "device/deviceimporter.h"

#include "app/base/privatefiles.h"
#include "catalogue/checkhelper.h"
#include "db/dboperator.h"
#include "device/devicefiles.h"
#include "device/halviendevice.h"
#include "model/records.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

DeviceImporter::DeviceImporter(DbOperator& db, const QString& dataDir)
    : m_db(db)
    , m_dataDir(dataDir)
{
}

// Example: dataDir "/d" and path "/d/temp_X/" clean to parent "/d" and name "temp_X", so this
// passes; "/d/sub/temp_X" fails on the parent test. cleanPath drops a trailing slash, so fileName
// is never empty for such a path.
bool DeviceImporter::isDownloadFolder(const QString& dataDir, const QString& path)
{
    if (dataDir.isEmpty() || path.isEmpty())
        return false;
    const QFileInfo folder(QDir::cleanPath(path));
    // A link in its place could lead anywhere; it is not what a download made.
    return DeviceFiles::isDownloadFolderName(folder.fileName()) && !PrivateFiles::isSymLink(folder.filePath())
        && QDir::cleanPath(folder.absolutePath()) == QDir::cleanPath(QFileInfo(dataDir).absoluteFilePath());
}

QString DeviceImporter::import(const QString& path)
{
    // Reset first so that no early return leaves the failure or the kept-back list of an earlier
    // import in place.
    m_keptBack.clear();
    m_failure = DownloadFailure::None;
    // An empty path writes nothing and leaves the failure at None.
    if (path.isEmpty())
        return QString();
    // A refused path is left on disk, because only download folders may be removed.
    if (!isDownloadFolder(m_dataDir, path)) {
        qWarning().noquote() << "import refused: not a download folder of" << m_dataDir << ":" << path;
        m_failure = DownloadFailure::MonitorFiles;
        return QString();
    }
    // The trailing slash lets every file name below be appended directly.
    const QString folder = QDir::cleanPath(path) + QLatin1Char('/');

    DeviceRecord record {};
    QString sn;
    // Nothing has been written yet, so removing the folder is all the cleanup this step needs.
    if (!readDevice(folder, record, &sn)) {
        m_failure = DownloadFailure::MonitorFiles;
        removeFolder(folder);
        return QString();
    }
    {
        // Each early return below leaves this block before commit(), so none of its rows are
        // committed.
        DbOperator::Transaction transaction(m_db);
        if (!transaction.isActive())
            return storeFailed(folder, "no transaction could begin");
        // The device row goes first, then the rows that writeRows adds for the same serial number.
        if (!m_db.insertDevice(record))
            return storeFailed(folder, "the device row cannot be written");
        if (!writeRows(folder, record, sn))
            return storeFailed(folder, "a measurement cannot be written");
        if (!transaction.commit())
            return storeFailed(folder, "the rows cannot be committed");
    }
    // Only stored measurements get their wave files: a file without its row
    // would never be listed nor deleted.
    moveWaveFiles(folder, sn);
    // Runs after moveWaveFiles, so the files it left behind, listed in keptBack(), go with the
    // folder.
    removeFolder(folder);
    return sn;
}

QString DeviceImporter::storeFailed(const QString& folder, const char* what)
{
    // Read before anything else touches the database, so the error belongs to the step that
    // failed.
    const QSqlError error = m_db.lastError();
    qWarning().noquote() << "import of" << folder << "taken back:" << what << "-" << error.text();
    // Disk full is tested before damage, so an error matching both counts as DiskFull.
    if (DbOperator::isDiskFull(error))
        m_failure = DownloadFailure::DiskFull;
    else if (DbOperator::isDamage(error))
        m_failure = DownloadFailure::DatabaseDamaged;
    else
        m_failure = DownloadFailure::Database;
    // The monitor still holds every file, so downloading again is the
    // retry; the folder goes, which also gives a full disk its space back.
    removeFolder(folder);
    return QString();
}

bool DeviceImporter::readDevice(const QString& folder, DeviceRecord& record, QString* sn)
{
    if (!DeviceFiles::readDevDat(folder + QStringLiteral("dev.dat"), record)) {
        qWarning().noquote() << "import of" << folder << "abandoned: dev.dat cannot be read";
        return false;
    }
    // The serial is checked before it is derived, so sn is only set from a record that has no
    // serial problem.
    const QString problem = halvienDevice::serialProblem(record);
    if (!problem.isEmpty()) {
        qWarning().noquote() << "import of" << folder << "abandoned:" << problem;
        return false;
    }
    *sn = DeviceFiles::serialNumber(record);
    // The rows and files must go to the monitor the folder was made for.
    if (QDir(folder).dirName() != DeviceFiles::downloadFolderName(*sn)) {
        qWarning().noquote() << "import of" << folder << "abandoned: dev.dat names the monitor" << *sn;
        return false;
    }
    return true;
}

bool DeviceImporter::writeRows(const QString& folder, const DeviceRecord& record, const QString& sn)
{
    // hwMajor is used as the model code for both the support checks and the user conversion.
    const int model = record.hwMajor;
    const auto supports = [model](CHECKFUNC func) { return CheckHelper::modelSupports(model, func); };
    const auto listPath = [&folder](CHECKFUNC func) { return folder + CheckHelper::fileName(func); };
    const auto userListPath = [&folder](quint8 userNo, CHECKFUNC func) {
        return folder + DeviceFiles::perUserListName(userNo, func);
    };

    // Both user lists are read up front: the users are inserted first, and the per-user lists
    // below loop over these same records.
    const QVector<UserFileRecord> userRecords
        = DeviceFiles::readList<UserFileRecord>(folder + QStringLiteral("usr.dat"));
    const QVector<XUserFileRecord> xUserRecords
        = DeviceFiles::readList<XUserFileRecord>(folder + QStringLiteral("xusr.dat"));
    // The first insert that fails ends writeRows with false, and no later type is attempted;
    // import then treats the whole download as failed.
    if (!m_db.insertUsers(sn, DeviceFiles::users(userRecords, sn, model))
        || !m_db.insertUsers(sn, DeviceFiles::xUsers(xUserRecords, sn)))
        return false;

    if (supports(FUNC_ECG)) {
        const QString file = listPath(FUNC_ECG);
        if (!m_db.insertEcg(sn, DeviceFiles::namedRecords(DeviceFiles::readList<EcgRecord>(file), file)))
            return false;
    }
    if (supports(FUNC_OXI)) {
        const QString file = listPath(FUNC_OXI);
        if (!m_db.insertOxi(sn, DeviceFiles::namedRecords(DeviceFiles::readList<OxiRecord>(file), file)))
            return false;
    }
    if (supports(FUNC_TEMP)) {
        const QString file = listPath(FUNC_TEMP);
        if (!m_db.insertTemperature(sn, DeviceFiles::namedRecords(DeviceFiles::readList<TempRecord>(file), file)))
            return false;
    }
    if (supports(FUNC_SLM)) {
        const QString file = listPath(FUNC_SLM);
        if (!m_db.insertSlm(sn, DeviceFiles::namedRecords(DeviceFiles::readList<SlmRecord>(file), file)))
            return false;
    }
    if (supports(FUNC_PELINDRA)) {
        const QString file = listPath(FUNC_PELINDRA);
        if (!m_db.insertPelindra(sn,
                                 DeviceFiles::namedRecords(DeviceFiles::readList<PelindraRecord>(file), file)))
            return false;
    }
    // Pedometer, blood-pressure and spot-check lists are per extended user, read from a file per
    // user number; daily checks below are per ordinary user instead.
    if (supports(FUNC_PEDO)) {
        for (const XUserFileRecord& user : xUserRecords) {
            const QString file = userListPath(user.userNo, FUNC_PEDO);
            if (!m_db.insertPedo(sn, DeviceFiles::xUser(user, sn).userid,
                                 DeviceFiles::namedRecords(DeviceFiles::readList<PedoRecord>(file), file)))
                return false;
        }
    }
    if (supports(FUNC_NIBP)) {
        for (const XUserFileRecord& user : xUserRecords) {
            const QString file = userListPath(user.userNo, FUNC_NIBP);
            QVector<NibpRecord> records = DeviceFiles::readList<NibpRecord>(file);
            // The years are corrected on the raw records before namedRecords, so the stored rows
            // carry the corrected values.
            DeviceFiles::fixNibpYears(records);
            records = DeviceFiles::namedRecords(records, file);
            if (!m_db.insertNibp(sn, DeviceFiles::xUser(user, sn).userid, records))
                return false;
        }
    }
    if (supports(FUNC_DAILY)) {
        for (const UserFileRecord& user : userRecords) {
            const QString file = userListPath(user.userNo, FUNC_DAILY);
            if (!m_db.insertDailyCheck(
                    sn, DeviceFiles::user(user, sn, model).userid,
                    DeviceFiles::namedRecords(DeviceFiles::readList<DailyCheckRecord>(file), file)))
                return false;
        }
    }
    if (supports(FUNC_SPOT)) {
        for (const XUserFileRecord& user : xUserRecords) {
            const QString file = userListPath(user.userNo, FUNC_SPOT);
            if (!m_db.insertSpotCheck(
                    sn, DeviceFiles::xUser(user, sn).userid,
                    DeviceFiles::namedRecords(DeviceFiles::readList<SpotCheckRecord>(file), file)))
                return false;
        }
    }
    return true;
}

void DeviceImporter::moveWaveFiles(const QString& folder, const QString& sn)
{
    QStringList subFolders;
    // Several check types can share one wave folder, and some have none, so the list holds each
    // non-empty folder name once.
    for (const CHECKFUNC func : kAllCheckFuncs) {
        const QString sub = CheckHelper::waveFolder(func);
        if (!sub.isEmpty() && !subFolders.contains(sub))
            subFolders.append(sub);
    }
    for (const QString& sub : qAsConst(subFolders)) {
        // Only what the download wrote itself is moved; a link in the
        // folder would bring other files into the data directory.
        if (PrivateFiles::isSymLink(folder + sub))
            continue;
        const QDir from(folder + sub);
        QStringList files;
        // NoSymLinks keeps links out even inside a real subfolder; Hidden includes dot-files so
        // that they are judged like any other name.
        const QStringList entries = from.entryList(QDir::Files | QDir::NoSymLinks | QDir::Hidden, QDir::Name);
        for (const QString& name : entries) {
            // What no measurement owns by its name would never be listed,
            // moved nor deleted again; it goes with the download folder.
            if (!DeviceFiles::measurementKey(name).isEmpty())
                files.append(name);
            else
                qDebug().noquote() << "not a file of a measurement, not kept:" << from.filePath(name);
        }
        // A subfolder with no measurement files creates nothing under the data directory.
        if (files.isEmpty())
            continue;
        // For example, dataDir "/d", sn "S1" and sub "ecg" give "/d/S1/ecg".
        const QString target = m_dataDir + QLatin1Char('/') + sn + QLatin1Char('/') + sub;
        QString error;
        // Made folder by folder: a link planted as <sn> or <sn>/<type> would
        // take the files out of the data directory.
        if (!PrivateFiles::makePathInside(m_dataDir, sn + QLatin1Char('/') + sub, &error)) {
            qWarning().noquote() << "cannot create" << target << "- wave files of" << sn << "not stored:" << error;
            // Every file of this subfolder stays behind and is listed, while the next subfolder is
            // still tried.
            for (const QString& name : qAsConst(files))
                m_keptBack.append(from.filePath(name));
            continue;
        }
        for (const QString& name : qAsConst(files)) {
            const QString to = target + QLatin1Char('/') + name;
            const QFileInfo existing(to);
            // A stored wave file stays as it is.
            if (existing.exists() || existing.isSymLink()) {
                m_keptBack.append(from.filePath(name));
                continue;
            }
            // A file whose move fails is only logged and listed, and the import still counts as
            // done.
            if (!QFile::rename(from.filePath(name), to)) {
                qWarning().noquote() << "cannot move" << from.filePath(name) << "to" << to;
                m_keptBack.append(from.filePath(name));
            }
        }
    }
}

void DeviceImporter::removeFolder(const QString& folder)
{
    QString error;
    // A failure is only logged: the caller's result does not change.
    if (!PrivateFiles::removeTree(folder, &error))
        qWarning().noquote() << "cannot remove the download folder" << folder << ":" << error;
}
