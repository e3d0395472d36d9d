#pragma once

#include "model/records.h"

#include <QString>
#include <QVector>

// The ECG wave of a card (ECG, Pelindra, daily and spot check): the result
// header and the samples, read once from the record's wave file and kept
// for the report viewer. Also the value texts the ECG-family cards share.
class EcgWaveData
{
public:
    EcgWaveData();

    // Reads the file unless an earlier call succeeded. Returns loaded().
    bool load(const QString& path);

    bool loaded() const { return m_loaded; }
    const EcgWaveHeader& header() const { return m_header; }
    const qint16* samples() const { return m_samples.constData(); }
    int sampleCount() const { return m_samples.size(); }

    // Heart rate 28 to 255: "72/min", otherwise "--/min".
    static QString hrText(int hr);
    // QRS 25 to 205: "96ms", otherwise "--ms".
    static QString qrsText(int qrs);
    // QT 181 to 900 and QTc 241 to 600, each "--" outside: "400/420ms".
    static QString qtQtcText(int qt, int qtc);
    // ST -90 to 90 hundredths of a mV: "ST : +0.35mV", otherwise "ST : --mV".
    static QString stText(int st);
    // Whole seconds of the header's wave length: "30s".
    static QString lengthText(const EcgWaveHeader& header);
    // At most the first two result texts, joined with ",".
    static QString resultText(quint8 code);

private:
    EcgWaveHeader m_header;
    QVector<qint16> m_samples;
    bool m_loaded = false;
};
