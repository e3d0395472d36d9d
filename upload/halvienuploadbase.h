#pragma once

#include "model/records.h"
#include "model/userinfo.h"
#include "report/reportsnapshot.h"
#include "upload/uploadbase.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QUrl>

class DbOperator;
class QHttpMultiPart;

// The upload of the Halvien monitors' measurements: the account, and one
// form builder per type that can be uploaded (ECG, Pelindra, Daily Check,
// Spot Check, sleep monitor). A builder reads the stored measurement and
// its files and appends the parts in the service's order; the report pages
// go along as JPGs, which are written into the measurement's wave folder
// and stay there.
//
// The account, the data directory and the temperature unit are taken from
// the configuration when the object is made (on the dialog's thread); the
// builders run in the worker thread with a database connection of their
// own.
class HalvienUploadBase : public UploadBase
{
    Q_OBJECT

public:
    explicit HalvienUploadBase(QObject* parent = nullptr);
    ~HalvienUploadBase() override;

    // ECG, Pelindra, Daily Check, Spot Check and sleep monitor.
    static bool isUploadable(int checkFunc);

    // Fills form with the measurement of type checkFunc, serial number sn
    // and check time checktime (14 digits). False when the form must not be
    // sent: the measurement is not stored, or one of its files is there but
    // cannot be read or its report image cannot be written (error says
    // which). A file that is simply absent is left out as the service
    // expects.
    bool fillForm(QHttpMultiPart* form, int checkFunc, const QString& sn, const QString& checktime,
                  QString* error = nullptr);

    bool buildEcgForm(QHttpMultiPart* form, int checkFunc, const QString& sn, const QString& checktime,
                      QString* error = nullptr);
    bool buildDailyCheckForm(QHttpMultiPart* form, const QString& sn, const QString& checktime,
                             QString* error = nullptr);
    bool buildSpotCheckForm(QHttpMultiPart* form, const QString& sn, const QString& checktime,
                            QString* error = nullptr);
    bool buildSlmForm(QHttpMultiPart* form, const QString& sn, const QString& checktime, QString* error = nullptr);

    // The report a viewer shows: its pages are sent as the images of that
    // measurement instead of pages painted from the stored data.
    void setReportOverride(const ReportSnapshot& report) { m_override = report; }

    // The report images of a form: painted where the builder gets to them,
    // or ahead of time on another thread (device runs).
    struct ReportJob {
        enum class Kind {
            None,
            // One JPG per page into the folder target.
            Pages,
            // The whole ECG-family report as the one JPG target.
            Report,
            // The sleep report as the JPG target.
            Sleep,
        };
        Kind kind = Kind::None;
        ReportSnapshot report;
        QString target;
        // The measurement: type and check time.
        QString key;
    };
    // Any thread. The files written, in order; empty when one of them could
    // not be written.
    static QStringList paint(const ReportJob& job);

    // "1hour2minute5second", "2minute5second". The unit words are the
    // service's, never translated.
    static QString durationText(quint32 seconds);
    // "2016/03/01" and "08:05:09".
    static QString dateText(const DevDateTime& dt);
    static QString timeText(const DevDateTime& dt);
    // value when it lies in low..high, else "--".
    static QVariant rangeValue(int value, int low, int high);
    // ST in hundredths of a mV: "+0.35", "-0.20", "--" outside -90..90.
    static QString stValue(int st);

    QUrl url() const { return m_url; }

protected:
    // Runs the measurement's builder up to its report images and returns
    // what it would paint there (kind None: it paints nothing). False, with
    // the reason, when the form cannot be built at all.
    bool reportJob(int checkFunc, const QString& sn, const QString& checktime, ReportJob* job,
                   QString* error = nullptr);
    // Files painted ahead for job.key (empty: painting failed). The next
    // build of that measurement sends them instead of painting.
    void setPainted(const QString& key, const QStringList& files) { m_painted.insert(key, files); }

    // The run's database connection, made in the calling (worker) thread on
    // first use.
    DbOperator* database();
    // Closes it again; called in the worker thread when a run ends.
    void releaseDatabase();

    QUrl m_url;
    QString m_userid;
    QString m_pwd;
    QString m_dataDir;
    bool m_celsius = true;

private:
    struct Device;
    Device deviceOf(const QString& sn);
    UserInfo patientOf(const QString& flowid, bool* fromReportUser);
    const ReportSnapshot* overrideFor(int checkFunc, const QString& sn, const QString& checktime) const;
    void addAccount(QHttpMultiPart* form) const;

    enum class Painted {
        Done,
        // reportJob() asked for the job: the builder stops here.
        Collected,
        Failed,
    };
    Painted paintStep(ReportJob job, QStringList* files);

    DbOperator* m_db = nullptr;
    ReportSnapshot m_override;
    bool m_collecting = false;
    ReportJob m_collected;
    QHash<QString, QStringList> m_painted;
};
