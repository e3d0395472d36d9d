/*
 * Loads a card's ECG wave once and formats its header values; each formatter shows dashes for a
 * value outside its accepted range.
 */
#include "cards/ecgwavedata.h"

#include "catalogue/checkhelper.h"
#include "device/ecgwavefile.h"

#include <QDebug>

#include <cstring>

EcgWaveData::EcgWaveData()
{
    // Zeroed so that header() gives defined values before any load.
    std::memset(&m_header, 0, sizeof m_header);
}

bool EcgWaveData::load(const QString& path)
{
    // A wave that has loaded is never read again, and an empty path fails without touching any
    // file.
    if (m_loaded || path.isEmpty())
        return m_loaded;
    EcgWaveHeader header;
    QVector<qint16> samples;
    if (!readEcgWaveFile(path, header, samples)) {
        qDebug() << "no ECG wave for the card:" << path;
        return false;
    }
    m_header = header;
    m_samples = samples;
    m_loaded = true;
    // A header length of 15000 promises 7500 samples; a mismatch is only logged, and the samples
    // read are kept.
    const qint64 promised = qint64(header.waveLength) / 2;
    if (promised != m_samples.size())
        qDebug() << "ECG wave" << path << "holds" << m_samples.size() << "samples, its header says" << promised;
    return true;
}

QString EcgWaveData::hrText(int hr)
{
    return (hr >= 28 && hr <= 255) ? QStringLiteral("%1/min").arg(hr) : QStringLiteral("--/min");
}

QString EcgWaveData::qrsText(int qrs)
{
    return (qrs >= 25 && qrs <= 205) ? QStringLiteral("%1ms").arg(qrs) : QStringLiteral("--ms");
}

QString EcgWaveData::qtQtcText(int qt, int qtc)
{
    const QString qtText = (qt >= 181 && qt <= 900) ? QString::number(qt) : QStringLiteral("--");
    const QString qtcText = (qtc >= 241 && qtc <= 600) ? QString::number(qtc) : QStringLiteral("--");
    return qtText + QLatin1Char('/') + qtcText + QStringLiteral("ms");
}

QString EcgWaveData::stText(int st)
{
    if (st < -90 || st > 90)
        return QStringLiteral("ST : --mV");
    // The value is in hundredths of a millivolt: 35 gives "ST : +0.35mV", -12 gives "ST :
    // -0.12mV".
    return st >= 0 ? QString::asprintf("ST : +%.2fmV", st / 100.0) : QString::asprintf("ST : %.2fmV", st / 100.0);
}

QString EcgWaveData::lengthText(const EcgWaveHeader& header)
{
    // Integer division: 15000 gives "30s", 499 gives "0s".
    return QString::number(header.waveLength / 500) + QLatin1Char('s');
}

QString EcgWaveData::resultText(quint8 code)
{
    return CheckHelper::ecgResultTexts(code, 2).join(QLatin1Char(','));
}
