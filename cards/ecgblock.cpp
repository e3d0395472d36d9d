/*
 * Turns an ECG wave header into the card's display texts and writes them to the card's labels:
 * heart rate, QRS and QT/QTc behind their captions and a space, the result and length alone.
 */
#include "cards/ecgblock.h"

#include "cards/ecgwavedata.h"
#include "model/records.h"

#include <QLabel>

EcgBlock EcgBlock::fromHeader(const EcgWaveHeader& header)
{
    EcgBlock block;
    block.hr = EcgWaveData::hrText(header.hr);
    block.qrs = EcgWaveData::qrsText(header.qrs);
    block.qtQtc = EcgWaveData::qtQtcText(header.qt, header.qtc);
    block.length = EcgWaveData::lengthText(header);
    block.result = EcgWaveData::resultText(header.result);
    return block;
}

void EcgBlock::show(const Labels& labels, const Captions& captions) const
{
    const QChar blank(QLatin1Char(' '));
    labels.hr->setText(captions.hr + blank + hr);
    labels.qrs->setText(captions.qrs + blank + qrs);
    labels.qtQtc->setText(captions.qtQtc + blank + qtQtc);
    labels.result->setText(result);
    labels.length->setText(length);
}
