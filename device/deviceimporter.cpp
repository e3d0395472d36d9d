#include "device/deviceimporter.h"

#include "catalogue/checkhelper.h"
#include "db/dboperator.h"
#include "db/records.h"
#include "device/devicefiles.h"
#include "device/halviendevice.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

DeviceImporter::DeviceImporter(DbOperator& db, const QString& dataDir)
    : m_db(db)
    , m_dataDir(dataDir)
{
}

bool DeviceImporter::isDownloadFolder(const QString& dataDir, const QString& path)
{
    if (dataDir.isEmpty() || path.isEmpty())
        return false;
    const QFileInfo folder(QDir::cleanPath(path));
    return folder.fileName().startsWith(QLatin1String("temp_"))
        && QDir::cleanPath(folder.absolutePath()) == QDir::cleanPath(QFileInfo(dataDir).absoluteFilePath());
}

QString DeviceImporter::import(const QString& path)
{
    m_keptBack.clear();
    if (path.isEmpty())
        return QString();
    if (!isDownloadFolder(m_dataDir, path)) {
        qWarning().noquote() << "import refused: not a download folder of" << m_dataDir << ":" << path;
        return QString();
    }
    const QString folder = QDir::cleanPath(path) + QLatin1Char('/');

    DeviceRecord record {};
    QString sn;
    if (!readDevice(folder, record, &sn)) {
        removeFolder(folder);
        return QString();
    }
    if (!m_db.insertDevice(record)) {
        qWarning().noquote() << "import of" << folder << "abandoned: the device row cannot be written";
        removeFolder(folder);
        return QString();
    }
    writeRows(folder, record, sn);
    moveWaveFiles(folder, sn);
    removeFolder(folder);
    return sn;
}

bool DeviceImporter::readDevice(const QString& folder, DeviceRecord& record, QString* sn)
{
    if (!DeviceFiles::readDevDat(folder + QStringLiteral("dev.dat"), record)) {
        qWarning().noquote() << "import of" << folder << "abandoned: dev.dat cannot be read";
        return false;
    }
    const QString problem = halvienDevice::serialProblem(record);
    if (!problem.isEmpty()) {
        qWarning().noquote() << "import of" << folder << "abandoned:" << problem;
        return false;
    }
    *sn = DeviceFiles::serialNumber(record);
    // The rows and files must go to the monitor the folder was made for.
    if (QDir(folder).dirName() != QStringLiteral("temp_") + *sn) {
        qWarning().noquote() << "import of" << folder << "abandoned: dev.dat names the monitor" << *sn;
        return false;
    }
    return true;
}

void DeviceImporter::writeRows(const QString& folder, const DeviceRecord& record, const QString& sn)
{
    const int model = record.hwMajor;
    const auto supports = [model](CHECKFUNC func) { return CheckHelper::modelSupports(model, func); };
    const auto listPath = [&folder](CHECKFUNC func) { return folder + CheckHelper::fileName(func); };
    const auto userListPath = [&folder](quint8 userNo, CHECKFUNC func) {
        return folder + DeviceFiles::perUserListName(userNo, func);
    };

    const QVector<UserFileRecord> userRecords
        = DeviceFiles::readList<UserFileRecord>(folder + QStringLiteral("usr.dat"));
    const QVector<XUserFileRecord> xUserRecords
        = DeviceFiles::readList<XUserFileRecord>(folder + QStringLiteral("xusr.dat"));
    m_db.insertUsers(sn, DeviceFiles::users(userRecords, sn, model));
    m_db.insertUsers(sn, DeviceFiles::xUsers(xUserRecords, sn));

    if (supports(FUNC_ECG)) {
        const QString file = listPath(FUNC_ECG);
        m_db.insertEcg(sn, DeviceFiles::namedRecords(DeviceFiles::readList<EcgRecord>(file), file));
    }
    if (supports(FUNC_OXI)) {
        const QString file = listPath(FUNC_OXI);
        m_db.insertOxi(sn, DeviceFiles::namedRecords(DeviceFiles::readList<OxiRecord>(file), file));
    }
    if (supports(FUNC_TEMP)) {
        const QString file = listPath(FUNC_TEMP);
        m_db.insertTemperature(sn, DeviceFiles::namedRecords(DeviceFiles::readList<TempRecord>(file), file));
    }
    if (supports(FUNC_SLM)) {
        const QString file = listPath(FUNC_SLM);
        m_db.insertSlm(sn, DeviceFiles::namedRecords(DeviceFiles::readList<SlmRecord>(file), file));
    }
    if (supports(FUNC_PELINDRA)) {
        const QString file = listPath(FUNC_PELINDRA);
        m_db.insertPelindra(sn, DeviceFiles::namedRecords(DeviceFiles::readList<PelindraRecord>(file), file));
    }
    if (supports(FUNC_PEDO)) {
        for (const XUserFileRecord& user : xUserRecords) {
            const QString file = userListPath(user.userNo, FUNC_PEDO);
            m_db.insertPedo(sn, DeviceFiles::xUser(user, sn).userid,
                            DeviceFiles::namedRecords(DeviceFiles::readList<PedoRecord>(file), file));
        }
    }
    if (supports(FUNC_NIBP)) {
        for (const XUserFileRecord& user : xUserRecords) {
            const QString file = userListPath(user.userNo, FUNC_NIBP);
            QVector<NibpRecord> records = DeviceFiles::readList<NibpRecord>(file);
            DeviceFiles::fixNibpYears(records);
            records = DeviceFiles::namedRecords(records, file);
            m_db.insertNibp(sn, DeviceFiles::xUser(user, sn).userid, records);
        }
    }
    if (supports(FUNC_DAILY)) {
        for (const UserFileRecord& user : userRecords) {
            const QString file = userListPath(user.userNo, FUNC_DAILY);
            m_db.insertDailyCheck(sn, DeviceFiles::user(user, sn, model).userid,
                                  DeviceFiles::namedRecords(DeviceFiles::readList<DailyCheckRecord>(file), file));
        }
    }
    if (supports(FUNC_SPOT)) {
        for (const XUserFileRecord& user : xUserRecords) {
            const QString file = userListPath(user.userNo, FUNC_SPOT);
            m_db.insertSpotCheck(sn, DeviceFiles::xUser(user, sn).userid,
                                 DeviceFiles::namedRecords(DeviceFiles::readList<SpotCheckRecord>(file), file));
        }
    }
}

void DeviceImporter::moveWaveFiles(const QString& folder, const QString& sn)
{
    QStringList subFolders;
    for (const CHECKFUNC func : kAllCheckFuncs) {
        const QString sub = CheckHelper::waveFolder(func);
        if (!sub.isEmpty() && !subFolders.contains(sub))
            subFolders.append(sub);
    }
    for (const QString& sub : qAsConst(subFolders)) {
        const QDir from(folder + sub);
        const QStringList files = from.entryList(QDir::Files | QDir::NoSymLinks | QDir::Hidden, QDir::Name);
        if (files.isEmpty())
            continue;
        const QString target = m_dataDir + QLatin1Char('/') + sn + QLatin1Char('/') + sub;
        if (!QDir().mkpath(target)) {
            qWarning().noquote() << "cannot create" << target << "- wave files of" << sn << "not stored";
            for (const QString& name : files)
                m_keptBack.append(from.filePath(name));
            continue;
        }
        for (const QString& name : files) {
            const QString to = target + QLatin1Char('/') + name;
            const QFileInfo existing(to);
            // A stored wave file stays as it is.
            if (existing.exists() || existing.isSymLink()) {
                m_keptBack.append(from.filePath(name));
                continue;
            }
            if (!QFile::rename(from.filePath(name), to)) {
                qWarning().noquote() << "cannot move" << from.filePath(name) << "to" << to;
                m_keptBack.append(from.filePath(name));
            }
        }
    }
}

void DeviceImporter::removeFolder(const QString& folder)
{
    QDir dir(folder);
    if (dir.exists() && !dir.removeRecursively())
        qWarning().noquote() << "cannot remove the download folder" << folder;
}
