#pragma once

#include "report/edffile.h"
#include "report/reportdata.h"
#include "report/slmreportdata.h"

#include <QCoreApplication>
#include <QString>
#include <QVector>

class ReportSnapshot;

// A measurement as an EDF+ file, for the biosignal tools clinicians use:
//
//   ECG family (ECG, Pelindra, the ECG of a daily or spot check): one
//   channel at 250 Hz in mV, labelled by its lead ("ECG I", "ECG II", or
//   "ECG" when the lead is not known); the digital values are the monitor's
//   own sample units (779.97 a millivolt), so nothing is rounded.
//   Annotations at the start: the values the report shows (heart rate, QRS,
//   QT, QTc, ST where valid) and the result texts, one annotation each.
//
//   Sleep night: SpO2 (%) and pulse rate (bpm) at 0.5 Hz, one sample each
//   per trend entry; annotations of the night's figures.
//
// EDF has no value for "no signal". A sample the monitor marks as invalid
// (beyond +-30000, or a trend entry whose SpO2 is 255) is written as the
// channel's digital minimum, which no valid value uses, and every stretch
// of them is annotated as such with its onset and duration. Stretches less
// than one data record apart share one annotation, which bounds their
// number by the number of records.
//
// The header: the start from the record; the patient's id, sex, birth date
// and name (ASCII, see EdfFile::asciiField; "X" where unknown, and sex and
// birth date are unknown for a report without a patient of its own); the
// device's model as the equipment and "SN <serial>" after it.
class EdfExport
{
    Q_DECLARE_TR_FUNCTIONS(EdfExport)

public:
    enum Outcome {
        Written,
        // No samples, or no trend entries.
        NoSamples,
        // Not a calendar date, or a year outside 1985 to 2084.
        DateOutOfRange,
        WriteFailed,
    };

    // The ECG's digital range: the monitor's sample units. The minimum
    // marks invalid samples.
    static constexpr int kEcgDigitalMin = -32768;
    static constexpr int kEcgDigitalMax = 32767;
    // Samples in a data record: up to ten whole seconds; a recording of no
    // whole number of seconds gets records of a second or less (every
    // record is full). EDFlib writes each record on its own, and each
    // carries its annotation field.
    static constexpr int kEcgRecordSamples = 2500;
    // Stretches of invalid samples less than a second apart share one
    // annotation (less than a record apart in records shorter than that).
    static constexpr int kEcgJoinSamples = 250;
    // Trend channels count in whole percent and beats a minute. -1 marks
    // no reading; 256 lies above every byte, so no reading sits at the
    // maximum (which some readers take as clipping).
    static constexpr int kTrendDigitalMin = -1;
    static constexpr int kTrendDigitalMax = 256;
    // Trend entries (2 s each) in a data record: a minute at most.
    static constexpr int kTrendRecordEntries = 30;
    static constexpr int kTrendSeconds = 2;

    // "Export EDF+", the action's text in the viewers and the main window.
    static QString actionText();
    // The save dialog's filter.
    static QString fileFilter();
    // What the user is told when an export ends with outcome.
    static QString message(Outcome outcome);

    // The samples in each data record of an ECG of count samples.
    static int ecgRecordSamples(int count);

    // The file of an ECG-family report or of a night.
    static Outcome ecgFile(const ReportData& data, EdfFile* file);
    static Outcome sleepFile(const SlmReportData& data, EdfFile* file);
    // The file of a copied report of either kind.
    static Outcome prepare(const ReportSnapshot& report, EdfFile* file);
    // Writes the report's file at path; *error says why it failed.
    static Outcome write(const ReportSnapshot& report, const QString& path, QString* error = nullptr);
    // "<sn>_<report name>_<check time>.edf"
    static QString fileName(const ReportSnapshot& report);

    // A stretch of samples, in samples from the start.
    struct Span {
        int start = 0;
        int length = 0;
    };
    // The stretches of marker in samples; stretches separated by fewer than
    // joinGap other samples are one.
    static QVector<Span> markedSpans(const QVector<qint16>& samples, qint16 marker, int joinGap);

    // The lead as an EDF+ label: "ECG I", "ECG II", or "ECG".
    static QByteArray ecgLabel(const ReportData& data);
    // The annotations the report's values give, in the report's order.
    static QStringList ecgValueTexts(const ReportData& data);
    static QStringList sleepValueTexts(const SlmRecord& record);
    // "Invalid samples (digital minimum)"
    static QString invalidText();

private:
    static void setPatient(EdfFile& file, const UserInfo* user);
    static void setDevice(EdfFile& file, int model, const QString& sn);
    static void annotateSpans(EdfFile& file, const QVector<Span>& spans, qint64 unitsPerSample);
};
