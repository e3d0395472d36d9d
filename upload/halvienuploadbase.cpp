/*
 * Builds the multipart form for one stored ECG, Pelindra, Daily Check, Spot Check or sleep
 * measurement. fillForm checks the check time and hands off to a builder per type, which reads the
 * database record, adds the text parts, reads the measurement's file from the device's wave
 * folder, and adds files and report images. Report images go through paintStep, which serves three
 * cases: while reportJob runs it only records the job and makes the build stop; when pages painted
 * ahead are stored under the job's key it uses them; otherwise it paints on the spot. A missing or
 * unusable source file leaves its parts out, while an unreadable one fails the build.
 */
#include "upload/halvienuploadbase.h"

#include "app/base/appconfig.h"
#include "catalogue/checkfunc.h"
#include "catalogue/checkhelper.h"
#include "db/dboperator.h"
#include "device/devicefiles.h"
#include "device/ecgwavefile.h"
#include "report/reportrenderer.h"
#include "upload/uploadfile.h"

#include <QDebug>
#include <QFile>
#include <QHttpMultiPart>
#include <QRegularExpression>

namespace {

// A measurement's own file, read for the values and pages it carries.
enum class Source {
    // The bytes were read in full.
    Read,
    // No file at the path; no error text is set.
    Missing,
    // There, but not what the monitor writes (too large, cut short): the
    // form goes without it, as without a missing one.
    Unusable,
    // There but not readable: the form must not be sent.
    Failed,
};

// Opens through openUploadFile, rejects files above maxSize before reading them, then reads; only
// Failed fills error.
Source readSource(const QString& path, qint64 maxSize, QByteArray& bytes, QString* error)
{
    QFile file;
    QString why;
    switch (openUploadFile(file, path, &why)) {
    case UploadFileOpen::Missing:
        return Source::Missing;
    case UploadFileOpen::Failed:
        qWarning() << "upload: file" << path << "cannot be read:" << why;
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, why);
        return Source::Failed;
    case UploadFileOpen::Opened:
        break;
    }
    // Checked before reading, so an oversized file is never loaded; this case logs but leaves
    // error unset.
    if (file.size() > maxSize) {
        qWarning() << "upload: file" << path << "too large to be a monitor's file:" << file.size() << "bytes";
        return Source::Unusable;
    }
    // Reads at most maxSize + 1 bytes.
    bytes = file.read(maxSize + 1);
    // A read error, unlike a size problem, makes the form unsendable.
    if (file.error() != QFileDevice::NoError) {
        qWarning() << "upload: file" << path << "cannot be read:" << file.errorString();
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return Source::Failed;
    }
    return Source::Read;
}

struct EcgWave {
    EcgWaveHeader header {};
    QVector<qint16> samples;
};

Source readWave(const QString& path, EcgWave& wave, QString* error)
{
    QByteArray bytes;
    const Source source = readSource(path, kMaxEcgWaveFileSize, bytes, error);
    if (source != Source::Read)
        return source;
    // A file shorter than its header is treated as unusable, not failed, so the form goes on
    // without the wave values.
    if (!parseEcgWave(bytes, wave.header, wave.samples)) {
        qWarning() << "upload: ECG wave file shorter than its header:" << path << bytes.size() << "bytes";
        return Source::Unusable;
    }
    return Source::Read;
}

bool isCheckTime(const QString& checktime)
{
    // Compiled once; exactly 14 digits and nothing else, so 13 or 15 digits, a letter or a path
    // separator fail.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{14}$"));
    return digits.match(checktime).hasMatch();
}

QString birthText(const UserInfo& user)
{
    // Builds the pattern "yyyy/MM/dd"; an invalid birthday gives an empty string.
    return user.birthday().toString(QStringLiteral("yyyy%1MM%1dd").arg(QLatin1Char('/')));
}

// A file part that must be there when it is added: false only when a file
// is present but cannot be sent.
bool addFile(QHttpMultiPart* form, const QString& name, const QString& path, const QString& fileName,
             QString* error)
{
    // Any outcome of addFilePart but Failed counts as success, so a missing optional file does not
    // stop the build.
    return UploadBase::addFilePart(form, name, path, fileName, error) != UploadBase::FilePart::Failed;
}

bool fail(QString* error, const QString& why)
{
    // Logs, sets error and returns false, so callers can end with return fail(...).
    qWarning().noquote() << "upload:" << why;
    if (error)
        *error = why;
    return false;
}

ReportData storedReport(int checkFunc, const void* record, const EcgWave& wave, const UserInfo* patient,
                        const QString& sn, int model, bool celsius)
{
    // The result points into record, wave and patient instead of copying them, so they must
    // outlive every use of it.
    ReportData data;
    data.checkType = checkFunc;
    data.record = record;
    data.result = &wave.header;
    // An empty sample vector becomes a null pointer with a count of 0.
    data.samples = wave.samples.isEmpty() ? nullptr : wave.samples.constData();
    data.sampleCount = wave.samples.size();
    data.user = patient;
    data.deviceSn = sn;
    data.deviceModel = model;
    data.celsius = celsius;
    return data;
}

QString jobKey(int checkFunc, const QString& checktime)
{
    // reportJob and the later fillForm derive the same key, which is how pages painted ahead are
    // found: function 7 with check time t gives "7:" followed by t.
    return QString::number(checkFunc) + QLatin1Char(':') + checktime;
}

// The report pages, sent as ECGImage, ECGImage2, ... under their own file
// names.
bool addPageImages(QHttpMultiPart* form, const QStringList& pages, QString* error)
{
    for (int i = 0; i < pages.size(); ++i) {
        // i = 0 gives "ECGImage", i = 1 gives "ECGImage2", and so on.
        const QString name = QStringLiteral("ECGImage%1").arg(i == 0 ? QString() : QString::number(i + 1));
        // The pages were just written, so anything but Added, a missing page included, fails the
        // form.
        if (UploadBase::addFilePart(form, name, pages.at(i), QString(), error) != UploadBase::FilePart::Added)
            return fail(error, QStringLiteral("the report page %1 could not be added").arg(pages.at(i)));
    }
    return true;
}

} // namespace

struct HalvienUploadBase::Device {
    int model = 0;
    // Halvien Tal and Mira measure no QT; the Mira keeps no body values.
    bool qtRestricted = false;
    bool bodyRestricted = false;
};

HalvienUploadBase::HalvienUploadBase(QObject* parent)
    : UploadBase(parent)
{
    // Read once at construction; later configuration changes are not seen by this object.
    AppConfig* config = AppConfig::instance();
    m_url = QUrl(config->url());
    m_userid = config->userid();
    m_pwd = config->pwd();
    m_dataDir = config->dataDir();
    m_celsius = config->temp();
}

HalvienUploadBase::~HalvienUploadBase()
{
    releaseDatabase();
}

DbOperator* HalvienUploadBase::database()
{
    // Created on first use; after releaseDatabase the next call creates a new one.
    if (!m_db)
        m_db = new DbOperator;
    return m_db;
}

void HalvienUploadBase::releaseDatabase()
{
    // Deleting null does nothing, so this may run twice, as from finishIfDone and then the
    // destructor.
    delete m_db;
    m_db = nullptr;
}

bool HalvienUploadBase::isUploadable(int checkFunc)
{
    // The same five types DeviceUploadHelper lists.
    switch (checkFunc) {
    case FUNC_ECG:
    case FUNC_DAILY:
    case FUNC_SPOT:
    case FUNC_SLM:
    case FUNC_PELINDRA:
        return true;
    default:
        return false;
    }
}

QString HalvienUploadBase::durationText(quint32 seconds)
{
    // 3725 s gives h 1, m 2, s 5 and "1hour2minute5second"; 125 s has no hours and gives
    // "2minute5second".
    const quint32 h = seconds / 3600;
    const quint32 m = (seconds % 3600) / 60;
    const quint32 s = seconds % 60;
    if (h == 0)
        return QStringLiteral("%1minute%2second").arg(m).arg(s);
    return QStringLiteral("%1hour%2minute%3second").arg(h).arg(m).arg(s);
}

QString HalvienUploadBase::dateText(const DevDateTime& dt)
{
    return QString::asprintf("%04d/%02d/%02d", int(dt.year), int(dt.month), int(dt.day));
}

QString HalvienUploadBase::timeText(const DevDateTime& dt)
{
    return QString::asprintf("%02d:%02d:%02d", int(dt.hour), int(dt.minute), int(dt.second));
}

QVariant HalvienUploadBase::rangeValue(int value, int low, int high)
{
    // Inclusive range; outside it the part carries the text "--" instead of a number.
    if (value >= low && value <= high)
        return value;
    return QStringLiteral("--");
}

QString HalvienUploadBase::stValue(int st)
{
    // st is in hundredths: 25 gives "+0.25", -5 gives "-0.05", 0 gives "+0.00", beyond 90 either
    // way "--".
    if (st < -90 || st > 90)
        return QStringLiteral("--");
    return QString::asprintf(st >= 0 ? "+%.2f" : "%.2f", st / 100.0);
}

HalvienUploadBase::Device HalvienUploadBase::deviceOf(const QString& sn)
{
    Device d;
    const DeviceInfo info = database()->device(sn);
    // An unknown serial gives model 0 with no restrictions.
    if (info.isEmpty())
        return d;
    d.model = info.hwMajor;
    d.qtRestricted = info.hwMajor == 50 || info.hwMajor == 51;
    d.bodyRestricted = info.hwMajor == 51;
    return d;
}

UserInfo HalvienUploadBase::patientOf(const QString& flowid, bool* fromReportUser)
{
    // fromReportUser must not be null. A report user that is not the default wins over the user of
    // the check.
    const UserInfo edited = database()->reportUser(flowid);
    *fromReportUser = !edited.isDefault;
    if (*fromReportUser)
        return edited;
    return database()->userOfCheck(flowid);
}

const ReportSnapshot* HalvienUploadBase::overrideFor(int checkFunc, const QString& sn,
                                                     const QString& checktime) const
{
    // There is one override at most; it applies only when type, serial and formatted record time
    // all match.
    if (!m_override.isValid() || m_override.checkType() != checkFunc)
        return nullptr;
    // The serial sits in the sleep or the ECG data, depending on the snapshot's kind.
    const QString sameSn = m_override.isSleep() ? m_override.sleepData().deviceSn : m_override.ecgData().deviceSn;
    if (sameSn != sn || CheckHelper::formatCheckTime(m_override.recordTime(), QString()) != checktime)
        return nullptr;
    return &m_override;
}

void HalvienUploadBase::addAccount(QHttpMultiPart* form) const
{
    // Every form carries the account.
    addTextPart(form, QStringLiteral("UserId"), m_userid);
    addTextPart(form, QStringLiteral("Password"), m_pwd);
}

QStringList HalvienUploadBase::paint(const ReportJob& job)
{
    // Runs on painter threads as well as from paintStep. An empty list means failure; only Pages
    // can give more than one file.
    switch (job.kind) {
    case ReportJob::Kind::Pages:
        return ReportRenderer::renderUploadImages(job.report.ecgData(), job.target);
    case ReportJob::Kind::Report:
        return ReportRenderer::renderReportJpg(job.report.ecgData(), job.target) ? QStringList {job.target}
                                                                                  : QStringList();
    case ReportJob::Kind::Sleep:
        return ReportRenderer::renderSleepReportJpg(job.report.sleepData(), job.target) ? QStringList {job.target}
                                                                                         : QStringList();
    case ReportJob::Kind::None:
        break;
    }
    return QStringList();
}

HalvienUploadBase::Painted HalvienUploadBase::paintStep(ReportJob job, QStringList* files)
{
    // While reportJob runs, the job is only recorded; builders return false on Collected, before
    // adding any image part.
    if (m_collecting) {
        m_collected = std::move(job);
        return Painted::Collected;
    }
    // A result painted ahead is used once and erased, so a later build under the same key paints
    // again.
    const auto ahead = m_painted.find(job.key);
    if (ahead != m_painted.end()) {
        *files = ahead.value();
        m_painted.erase(ahead);
    } else {
        *files = paint(job);
    }
    // An empty list counts as failure, an empty one stored ahead included, so a failed paint is
    // not retried.
    return files->isEmpty() ? Painted::Failed : Painted::Done;
}

bool HalvienUploadBase::reportJob(int checkFunc, const QString& sn, const QString& checktime, ReportJob* job,
                                  QString* error)
{
    // The scratch form is discarded; the build runs through its database reads and text parts only
    // to reach paintStep.
    QHttpMultiPart scratch(QHttpMultiPart::FormDataType);
    m_collecting = true;
    m_collected = ReportJob();
    const bool built = fillForm(&scratch, checkFunc, sn, checktime, error);
    m_collecting = false;
    *job = std::move(m_collected);
    m_collected = ReportJob();
    // A collected job makes the builder return false, so a set kind means success. Built with kind
    // None means nothing to paint, such as a missing wave; false with None is a real failure.
    return built || job->kind != ReportJob::Kind::None;
}

bool HalvienUploadBase::fillForm(QHttpMultiPart* form, int checkFunc, const QString& sn, const QString& checktime,
                                 QString* error)
{
    // The check time names files in the wave folder; nothing else may.
    if (!isCheckTime(checktime))
        return fail(error, QStringLiteral("\"%1\" is not the time of a measurement").arg(checktime));
    // Pelindra shares the ECG builder, which picks its record type by checkFunc.
    switch (checkFunc) {
    case FUNC_ECG:
    case FUNC_PELINDRA:
        return buildEcgForm(form, checkFunc, sn, checktime, error);
    case FUNC_DAILY:
        return buildDailyCheckForm(form, sn, checktime, error);
    case FUNC_SPOT:
        return buildSpotCheckForm(form, sn, checktime, error);
    case FUNC_SLM:
        return buildSlmForm(form, sn, checktime, error);
    default:
        // An empty form would be posted, and perhaps accepted, as if the
        // measurement had gone up.
        return fail(error, QStringLiteral("measurements of type %1 are not uploaded").arg(checkFunc));
    }
}

bool HalvienUploadBase::buildEcgForm(QHttpMultiPart* form, int checkFunc, const QString& sn,
                                     const QString& checktime, QString* error)
{
    // The database key: check time followed by serial.
    const QString flowid = checktime + sn;
    QByteArray record;
    DevDateTime dt {};
    qint8 way = 0;
    if (checkFunc == FUNC_PELINDRA) {
        PelindraRecord r;
        if (!database()->pelindraRecord(flowid, r))
            return fail(error, QStringLiteral("Pelindra recording %1 is not stored").arg(flowid));
        dt = r.dt;
        way = r.way;
        // Kept as raw bytes so that record.constData() can stand for either record type in
        // storedReport.
        record = QByteArray(reinterpret_cast<const char*>(&r), int(sizeof r));
    } else {
        EcgRecord r;
        if (!database()->ecgRecord(flowid, r))
            return fail(error, QStringLiteral("ECG recording %1 is not stored").arg(flowid));
        dt = r.dt;
        way = r.way;
        record = QByteArray(reinterpret_cast<const char*>(&r), int(sizeof r));
    }
    const Device device = deviceOf(sn);

    addAccount(form);
    addTextPart(form, QStringLiteral("Measurement"), 2);
    addTextPart(form, QStringLiteral("DateM"), dateText(dt));
    addTextPart(form, QStringLiteral("TimeM"), timeText(dt));
    addTextPart(form, QStringLiteral("SerialNo"), sn);
    // The cast through quint8 sends the byte unsigned: -1 goes as 255.
    addTextPart(form, QStringLiteral("ECGLead"), uint(quint8(way)));

    const QString folder = DeviceFiles::waveFolder(m_dataDir, sn, CHECKFUNC(checkFunc));
    // No wave folder: the form goes with the record's values only, and no paint job arises.
    if (folder.isEmpty())
        return true;
    const QString wavePath = folder + QLatin1Char('/') + checktime;
    EcgWave wave;
    // Failed stops the form; a missing or unusable wave keeps the text parts but adds no wave
    // values, file or pages.
    switch (readWave(wavePath, wave, error)) {
    case Source::Failed:
        return false;
    case Source::Missing:
    case Source::Unusable:
        return true;
    case Source::Read:
        break;
    }
    const EcgWaveHeader& h = wave.header;
    addTextPart(form, QStringLiteral("HartRate"), rangeValue(h.hr, 28, 255));
    addTextPart(form, QStringLiteral("QRS"), rangeValue(h.qrs, 25, 205));
    // ST is left out when way is 1 or 2.
    if (way != 1 && way != 2)
        addTextPart(form, QStringLiteral("ST"), stValue(h.st));
    if (!device.qtRestricted) {
        addTextPart(form, QStringLiteral("QT"), rangeValue(h.qt, 181, 900));
        addTextPart(form, QStringLiteral("QTc"), rangeValue(h.qtc, 241, 600));
    }
    addTextPart(form, QStringLiteral("ECGResult"), CheckHelper::ecgResultTexts(h.result, 2).join(QLatin1Char(',')));
    // The wave goes under its check time as file name.
    if (!addFile(form, QStringLiteral("ECGRaw"), wavePath, checktime, error))
        return false;

    bool fromReportUser = false;
    const UserInfo patient = patientOf(flowid, &fromReportUser);
    const ReportSnapshot* shown = overrideFor(checkFunc, sn, checktime);
    // A matching override replaces the stored data for the pages.
    const ReportData data = shown ? shown->ecgData()
                                  : storedReport(checkFunc, record.constData(), wave, &patient, sn, device.model,
                                                 m_celsius);
    QStringList pages;
    switch (paintStep({ReportJob::Kind::Pages, ReportSnapshot::ofEcg(data), folder, jobKey(checkFunc, checktime)},
                      &pages)) {
    case Painted::Collected:
        // Returning false here ends a collecting build; reportJob still reports success through
        // the collected job.
        return false;
    case Painted::Failed:
        return fail(error, QStringLiteral("the report pages of %1 could not be written to %2").arg(flowid, folder));
    case Painted::Done:
        break;
    }
    return addPageImages(form, pages, error);
}

bool HalvienUploadBase::buildDailyCheckForm(QHttpMultiPart* form, const QString& sn, const QString& checktime,
                                            QString* error)
{
    const QString flowid = checktime + sn;
    DailyCheckRecord r;
    if (!database()->dailyCheckRecord(flowid, r))
        return fail(error, QStringLiteral("Daily Check %1 is not stored").arg(flowid));
    const Device device = deviceOf(sn);
    bool fromReportUser = false;
    const UserInfo patient = patientOf(flowid, &fromReportUser);

    addAccount(form);
    // Daily Check sends the patient fields from either source; Spot Check sends Birth only from a
    // report user.
    addTextPart(form, QStringLiteral("Name"), patient.name);
    addTextPart(form, QStringLiteral("Gender"), CheckHelper::genderCode(patient.sex));
    addTextPart(form, QStringLiteral("Birth"), birthText(patient));
    addTextPart(form, QStringLiteral("Measurement"), 1);
    addTextPart(form, QStringLiteral("ECGLead"), 1);
    addTextPart(form, QStringLiteral("DateM"), dateText(r.dt));
    addTextPart(form, QStringLiteral("TimeM"), timeText(r.dt));
    addTextPart(form, QStringLiteral("SpO2"), int(r.SpO2));
    addTextPart(form, QStringLiteral("SerialNo"), sn);
    if (!device.bodyRestricted) {
        addTextPart(form, QStringLiteral("BodyHeight"), uint(patient.height));
        // Integer division by 10: 705 gives 70.
        addTextPart(form, QStringLiteral("BodyWeight"), uint(patient.weight / 10));
    }

    const QString folder = DeviceFiles::waveFolder(m_dataDir, sn, FUNC_DAILY);
    if (folder.isEmpty())
        return true;
    const QString wavePath = folder + QLatin1Char('/') + checktime;
    EcgWave wave;
    // Without a usable wave there are no ECG values or report, but the pulse wave below is still
    // added.
    const Source source = readWave(wavePath, wave, error);
    if (source == Source::Failed)
        return false;
    if (source == Source::Read) {
        const EcgWaveHeader& h = wave.header;
        addTextPart(form, QStringLiteral("HartRate"), rangeValue(h.hr, 28, 255));
        addTextPart(form, QStringLiteral("QRS"), rangeValue(h.qrs, 25, 205));
        addTextPart(form, QStringLiteral("ECGResult"),
                    CheckHelper::ecgResultTexts(h.result, 2).join(QLatin1Char(',')));
        if (!device.qtRestricted) {
            addTextPart(form, QStringLiteral("QT"), rangeValue(h.qt, 181, 900));
            addTextPart(form, QStringLiteral("QTc"), rangeValue(h.qtc, 241, 600));
        }
        if (!addFile(form, QStringLiteral("ECGRaw"), wavePath, QStringLiteral("ECGRaw.rdat"), error))
            return false;

        const ReportSnapshot* shown = overrideFor(FUNC_DAILY, sn, checktime);
        const ReportData data =
            shown ? shown->ecgData() : storedReport(FUNC_DAILY, &r, wave, &patient, sn, device.model, m_celsius);
        // The report image is written next to the wave, named after the check time.
        const QString jpg = folder + QLatin1Char('/') + checktime + QStringLiteral(".jpg");
        QStringList written;
        switch (paintStep({ReportJob::Kind::Report, ReportSnapshot::ofEcg(data), jpg, jobKey(FUNC_DAILY, checktime)},
                          &written)) {
        case Painted::Collected:
            return false;
        case Painted::Failed:
            return fail(error, QStringLiteral("the report of %1 could not be written to %2").arg(flowid, jpg));
        case Painted::Done:
            break;
        }
        // Just painted, so anything but Added fails.
        if (addFilePart(form, QStringLiteral("ECGImage"), jpg, QStringLiteral("ECGImage.jpg"), error)
            != FilePart::Added)
            return fail(error, QStringLiteral("the report %1 could not be added").arg(jpg));
    }
    // addFile tolerates a missing pulse wave file.
    return addFile(form, QStringLiteral("PulseWaveRaw"), folder + QLatin1Char('/') + checktime + QStringLiteral(".o"),
                   QStringLiteral("PulseWaveRaw.sdat"), error);
}

bool HalvienUploadBase::buildSpotCheckForm(QHttpMultiPart* form, const QString& sn, const QString& checktime,
                                           QString* error)
{
    const QString flowid = checktime + sn;
    SpotCheckRecord r;
    if (!database()->spotCheckRecord(flowid, r))
        return fail(error, QStringLiteral("Spot Check %1 is not stored").arg(flowid));
    const Device device = deviceOf(sn);
    bool fromReportUser = false;
    const UserInfo patient = patientOf(flowid, &fromReportUser);

    addAccount(form);
    addTextPart(form, QStringLiteral("Name"), patient.name);
    addTextPart(form, QStringLiteral("PatientID"), patient.medicalid);
    addTextPart(form, QStringLiteral("Gender"), CheckHelper::genderCode(patient.sex));
    addTextPart(form, QStringLiteral("Birth"), fromReportUser ? birthText(patient) : QString());
    addTextPart(form, QStringLiteral("Measurement"), 3);
    addTextPart(form, QStringLiteral("DateM"), dateText(r.dt));
    addTextPart(form, QStringLiteral("TimeM"), timeText(r.dt));
    addTextPart(form, QStringLiteral("SerialNo"), sn);
    if (!device.bodyRestricted) {
        addTextPart(form, QStringLiteral("BodyHeight"), uint(patient.height));
        addTextPart(form, QStringLiteral("BodyWeight"), uint(patient.weight / 10));
    }

    const QString folder = DeviceFiles::waveFolder(m_dataDir, sn, FUNC_SPOT);
    // Empty when there is no folder, which skips the pulse wave file below.
    const QString base = folder.isEmpty() ? QString() : folder + QLatin1Char('/') + checktime;
    // Bits 1 and 8 select the ECG part, 2 and 8 oximetry, 4 temperature: 8 gives ECG and oximetry,
    // 5 gives ECG and temperature.
    if ((r.checkFunc & (1u | 8u)) && !folder.isEmpty()) {
        EcgWave wave;
        const Source source = readWave(base, wave, error);
        if (source == Source::Failed)
            return false;
        if (source == Source::Read) {
            const EcgWaveHeader& h = wave.header;
            addTextPart(form, QStringLiteral("ECGLead"), 1);
            addTextPart(form, QStringLiteral("HartRate"), rangeValue(h.hr, 28, 255));
            addTextPart(form, QStringLiteral("QRS"), rangeValue(h.qrs, 25, 205));
            addTextPart(form, QStringLiteral("ECGResult"),
                        CheckHelper::ecgResultTexts(h.result, 2).join(QLatin1Char(',')));
            addTextPart(form, QStringLiteral("QT"), rangeValue(h.qt, 181, 900));
            addTextPart(form, QStringLiteral("QTc"), rangeValue(h.qtc, 241, 600));
            if (!addFile(form, QStringLiteral("ECGRaw"), base, checktime, error))
                return false;

            const ReportSnapshot* shown = overrideFor(FUNC_SPOT, sn, checktime);
            const ReportData data =
                shown ? shown->ecgData() : storedReport(FUNC_SPOT, &r, wave, &patient, sn, device.model, m_celsius);
            QStringList pages;
            switch (paintStep({ReportJob::Kind::Pages, ReportSnapshot::ofEcg(data), folder,
                               jobKey(FUNC_SPOT, checktime)},
                              &pages)) {
            case Painted::Collected:
                return false;
            case Painted::Failed:
                return fail(error,
                            QStringLiteral("the report pages of %1 could not be written to %2").arg(flowid, folder));
            case Painted::Done:
                break;
            }
            if (!addPageImages(form, pages, error))
                return false;
        }
    }
    if (r.checkFunc & (2u | 8u)) {
        // SpO2 outside 58 to 100 goes as "--".
        addTextPart(form, QStringLiteral("SpO2"), rangeValue(r.Oxi, 58, 100));
        if (!base.isEmpty()
            && !addFile(form, QStringLiteral("PulseWaveRaw"), base + QStringLiteral(".o"),
                        QStringLiteral("PulseWaveRaw.sdat"), error))
            return false;
    }
    if (r.checkFunc & 4u) {
        // Temperature in tenths: 365 gives 36.5; 0 goes as "--".
        addTextPart(form, QStringLiteral("Temperature"),
                    r.temp != 0 ? QVariant(r.temp / 10.0) : QVariant(QStringLiteral("--")));
    }
    return true;
}

bool HalvienUploadBase::buildSlmForm(QHttpMultiPart* form, const QString& sn, const QString& checktime,
                                     QString* error)
{
    const QString flowid = checktime + sn;
    SlmRecord r;
    if (!database()->slmRecord(flowid, r))
        return fail(error, QStringLiteral("sleep record %1 is not stored").arg(flowid));
    QString result;
    QString face;
    CheckHelper::slmResult(r.smile, result, face);

    addAccount(form);
    addTextPart(form, QStringLiteral("DateM"), dateText(r.dt));
    addTextPart(form, QStringLiteral("TimeM"), timeText(r.dt));
    addTextPart(form, QStringLiteral("Measurement"), 4);
    // Durations are sent as text, in durationText's format.
    addTextPart(form, QStringLiteral("SqO2RecordTime"), durationText(r.totalTime));
    addTextPart(form, QStringLiteral("SpO2Less90Count"), uint(r.lowOxiCount));
    addTextPart(form, QStringLiteral("SpO2Less90TimeTotal"), durationText(r.lowOxiTime));
    addTextPart(form, QStringLiteral("SpO2Avg"), uint(r.averageOxi));
    addTextPart(form, QStringLiteral("SpO2Min"), uint(r.lowestOxi));
    addTextPart(form, QStringLiteral("SpO2Result"), result);
    addTextPart(form, QStringLiteral("SerialNo"), sn);

    const QString folder = DeviceFiles::waveFolder(m_dataDir, sn, FUNC_SLM);
    if (folder.isEmpty())
        return true;
    const QString trendPath = folder + QLatin1Char('/') + checktime;
    QByteArray trend;
    // Missing or unusable trend data leaves the form with its text parts only, without report or
    // files.
    switch (readSource(trendPath, DeviceFiles::kMaxTrendFileSize, trend, error)) {
    case Source::Failed:
        return false;
    case Source::Missing:
    case Source::Unusable:
        return true;
    case Source::Read:
        break;
    }

    bool fromReportUser = false;
    const UserInfo patient = patientOf(flowid, &fromReportUser);
    SlmReportData data;
    if (const ReportSnapshot* shown = overrideFor(FUNC_SLM, sn, checktime)) {
        data = shown->sleepData();
    } else {
        data.record = &r;
        // Two seconds per sample, limited by half the file's bytes: totalTime 3600 and 5000 bytes
        // give min(1800, 2500) = 1800.
        data.count = int(qMin<qint64>(r.totalTime / 2, trend.size() / 2));
        // data.samples points into trend, which stays alive until the end of this build.
        data.samples = data.count > 0 ? reinterpret_cast<const quint8*>(trend.constData()) : nullptr;
        data.user = &patient;
        data.deviceSn = sn;
        data.deviceModel = deviceOf(sn).model;
    }
    // The sleep report goes next to the trend file with ".jpg" appended.
    const QString jpg = trendPath + QStringLiteral(".jpg");
    QStringList written;
    switch (paintStep({ReportJob::Kind::Sleep, ReportSnapshot::ofSleep(data), jpg, jobKey(FUNC_SLM, checktime)},
                      &written)) {
    case Painted::Collected:
        return false;
    case Painted::Failed:
        return fail(error, QStringLiteral("the sleep report of %1 could not be written to %2").arg(flowid, jpg));
    case Painted::Done:
        break;
    }
    if (addFilePart(form, QStringLiteral("ECGImage"), jpg, QStringLiteral("ECGImage.jpg"), error) != FilePart::Added)
        return fail(error, QStringLiteral("the sleep report %1 could not be added").arg(jpg));
    // The && chain stops at the first file that is present but cannot be sent.
    return addFile(form, QStringLiteral("SpO2Raw"), trendPath, checktime, error)
        && addFile(form, QStringLiteral("LongPulseWaveRaw"), trendPath + QStringLiteral(".oxi"),
                   QStringLiteral("LongPulseWaveRaw.dat"), error)
        && addFile(form, QStringLiteral("LongECGRaw"), trendPath + QStringLiteral(".ecg"),
                   QStringLiteral("LongECGRaw.dat"), error);
}
