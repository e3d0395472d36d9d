#pragma once

#include "catalogue/checkfunc.h"
#include "monitorimage.h"

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QString>

#include <random>

// Builds monitor images with synthetic measurements, deterministically from
// a seed: the same calls with the same seed give the same bytes.
//
//   SampleMonitorBuilder b(7);
//   b.setDevice(19, "BENCH0001");
//   for (int i = 0; i < 200; ++i)
//       b.addEcg(start.addSecs(i * 600), 30, 60 + i % 40);
//   b.addSleepNight(night, 8.0);
//   MonitorImage image = b.image();
//
// standardImage() gives the sample monitors of tools/sample-monitors: every
// type the model delivers, with users and the odd corners (a blood-pressure
// year stored as 15, a list file cut in the middle of a record).
class SampleMonitorBuilder
{
public:
    explicit SampleMonitorBuilder(quint32 seed = 1);

    // The information block: model code, serial number (at most 12 ASCII
    // characters) and application version major.minor.
    void setDevice(int model, const QByteArray& serial, int versionMajor = 1, int versionMinor = 3);
    static QByteArray infoBlock(int model, const QByteArray& serial, int versionMajor = 1, int versionMinor = 3);

    // Users. Names are UTF-8 and cut to fit their field (16 bytes in
    // usr.dat, 31 in xusr.dat) on a character boundary.
    void addUser(quint8 userNo, const QString& name, int sex, const QDate& birthday, int weight, int height);
    void addXUser(quint8 userNo, const QString& medicalId, const QString& name, quint8 sexCode,
                  const QDate& birthday, int height, int weight);

    // Measurements, each with its list entry and wave files. seconds and hr
    // shape the ECG strip; values the caller does not give are drawn from
    // the generator.
    void addEcg(const QDateTime& when, int seconds, int hr, CHECKFUNC type = FUNC_ECG);
    void addOxi(const QDateTime& when, int spo2, int pr, int pi);
    // target 0 = body, 1 = object; tenths of a degree Celsius.
    void addTemperature(const QDateTime& when, int target, int tenthsCelsius);
    void addDailyCheck(quint8 userNo, const QDateTime& when, int seconds, int hr, int spo2);
    // voice 0: the monitor keeps no wave files for it.
    void addSpotCheck(quint8 userNo, const QDateTime& when, int seconds, int hr, int spo2, int tenthsCelsius,
                      bool voice);
    // yearAsOffset stores the year as years since 2000, as some monitors do.
    void addNibp(quint8 userNo, const QDateTime& when, int sys, int dia, int pr, bool yearAsOffset = false);
    void addPedometer(quint8 userNo, const QDateTime& when, int steps, int minutes);
    // One night: slm.dat entry and trend file; the monitor's sleepOXI and
    // sleepECG files always belong to the last night added.
    void addSleepNight(const QDateTime& start, double hours, bool withEcg = true);

    // Appends raw bytes to a device file: the records of the list files, and
    // the odd damaged one.
    void appendBytes(const QString& name, const QByteArray& bytes);

    MonitorImage image() const;

    // The sample monitors: model 19 (Halvien Orb), 50 (Tal) or 51 (Mira).
    static MonitorImage standardImage(int model, const QByteArray& serial, quint32 seed = 1);

    // A PQRST-shaped ECG strip with its 21-byte result header (gap bytes of
    // filler between header and samples).
    QByteArray ecgWaveFile(int seconds, int hr, int gap = 0);
    // Synthetic samples: 250 per second, 779.97 units per mV.
    QVector<qint16> ecgSamples(int seconds, int hr);

private:
    int uniform(int low, int high);
    double unitNoise();
    QByteArray pulseWaveFile(int seconds, int hr);
    static QByteArray dateTimeBytes(const QDateTime& when);
    static QString name(const QDateTime& when);

    std::mt19937 m_rng;
    QByteArray m_info;
    QMap<QString, QByteArray> m_files;
};
