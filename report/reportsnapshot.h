#pragma once

#include "report/reportdata.h"
#include "report/slmreportdata.h"

#include <QByteArray>
#include <QVector>

// A report's input copied out of the card it came from: the record, the
// wave header, the samples or trend and the patient. A document of several
// reports is painted from snapshots, so it does not depend on the cards of
// the list while dialogs run in between.
class ReportSnapshot
{
public:
    // A copy of an ECG-family report; an invalid snapshot when the type has
    // no such report or the record is missing.
    static ReportSnapshot ofEcg(const ReportData& data);
    static ReportSnapshot ofSleep(const SlmReportData& data);

    bool isValid() const { return !m_record.isEmpty(); }
    bool isSleep() const { return m_sleep; }
    int checkType() const { return m_checkType; }
    // The measurement's date-time (every record starts with it).
    const DevDateTime* recordTime() const;

    // The painters' input, pointing into this snapshot.
    ReportData ecgData() const;
    SlmReportData sleepData() const;

private:
    bool m_sleep = false;
    int m_checkType = 0;
    QByteArray m_record;
    bool m_hasResult = false;
    EcgWaveHeader m_result {};
    QVector<qint16> m_samples;
    QByteArray m_trend;
    int m_trendCount = 0;
    bool m_hasUser = false;
    UserInfo m_user;
    QString m_deviceSn;
    int m_deviceModel = 0;
    bool m_celsius = true;
};
