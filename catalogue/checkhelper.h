#pragma once

#include "catalogue/checkfunc.h"

#include <QIcon>
#include <QObject>
#include <QString>
#include <QStringList>

struct DevDateTime;

// The fixed tables and texts keyed by measurement type or result code, and
// the formatting of check times and temperatures. Also the translation
// context of its texts.
class CheckHelper : public QObject
{
    Q_OBJECT

public:
    // Whether a stored or passed integer is one of the types above; every
    // other value has no table, file, folder or card.
    static bool isCheckFunc(int value);

    static QString fileName(CHECKFUNC func);
    static QString tableName(CHECKFUNC func);
    static QIcon treeIcon(CHECKFUNC func);
    static QString treeIconPath(CHECKFUNC func);
    static QString displayName(CHECKFUNC func);
    static QString reportName(CHECKFUNC func);
    static int itemHeight(CHECKFUNC func);
    // Wave sub-folder of a type ("ecg", "dailycheck", ...); empty for types
    // without wave files.
    static QString waveFolder(CHECKFUNC func);
    static QString reportWord();

    // Whether a monitor of this model code records the type
    // (DeviceModels::supports).
    static bool modelSupports(int modelCode, int func);

    // Builds the translated result texts. Cheap and idempotent; the main
    // window calls it once, ecgResultTexts() calls it when nobody did.
    static void initEcgResultTexts();
    static QStringList ecgResultTexts(quint8 result, int maxCount);

    static QString bpResultText(int sys, int dia);
    static QString spo2ResultText(int code);
    static void slmResult(int code, QString& text, QString& faceIcon);
    static QString faceIcon(quint8 face);
    static QString bandwidthText(quint8 mode);
    static void leadInfo(qint8 way, QString& leadText, QString& cableText, int& stFlag);

    // "yyyy<sep>MM<sep>dd HH:mm:ss", or the 14-digit key when sep is empty.
    // An impossible date-time, or a year outside 1900..9999, gives an empty
    // text.
    static QString formatCheckTime(const DevDateTime* dt, const QString& separator);

    // tenthsCelsius in the unit of the configuration.
    static QString formatTemperature(int tenthsCelsius);
    static QString formatTemperature(int tenthsCelsius, bool celsius);
    static QString emptyTemperature();
    static QString emptyTemperature(bool celsius);

    static QString genderText(int sex);
    static QString genderCode(int sex);

    static QString dirOfPath(const QString& path);
};
