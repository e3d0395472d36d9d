#pragma once

#include <QString>

class QLabel;
struct EcgWaveHeader;

// The ECG part of the ECG-family cards (ECG, Pelindra, daily and spot
// check): heart rate, QRS and QT/QTc behind their captions, the result, and
// the strip's length, beside which the card paints the miniature. Each card
// gives its own captions, which are its translation context's, and decides
// where the values come from.
class EcgBlock
{
public:
    struct Labels {
        QLabel* hr = nullptr;
        QLabel* qrs = nullptr;
        QLabel* qtQtc = nullptr;
        QLabel* result = nullptr;
        QLabel* length = nullptr;
    };
    struct Captions {
        QString hr;
        QString qrs;
        QString qtQtc;
    };

    // What is shown when nothing is known: dashes, no length, no result.
    QString hr = QStringLiteral("--/min");
    QString qrs = QStringLiteral("--ms");
    QString qtQtc = QStringLiteral("--/--ms");
    QString length;
    QString result;

    // Every value from the header of the wave file.
    static EcgBlock fromHeader(const EcgWaveHeader& header);

    void show(const Labels& labels, const Captions& captions) const;
};
