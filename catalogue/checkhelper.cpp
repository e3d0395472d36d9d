/*
 * Answers questions about measurement types and formats record values as text. One static table
 * holds, for each type, the data file, database table, tree icon, display and report names, card
 * height and wave folder. Every lookup goes through row(), so a value that names no type gets an
 * empty string, a null icon or 0. The ECG result texts are translated into a shared list on first
 * use, under a mutex. The other helpers map codes, temperatures, times and genders to strings
 * without shared state.
 */
#include "catalogue/checkhelper.h"

#include "app/base/appconfig.h"
#include "catalogue/devicemodels.h"
#include "catalogue/resourceicon.h"
#include "model/records.h"

#include <QCoreApplication>
#include <QDate>
#include <QLocale>
#include <QMutex>
#include <QMutexLocker>
#include <QTime>

namespace {

// An empty report or waveFolder string makes reportName() or waveFolder() return an empty string.
struct TypeRow {
    CHECKFUNC func;
    const char* file;
    const char* table;
    const char* icon;
    const char* display;
    const char* report;
    int height;
    const char* waveFolder;
};

// QT_TRANSLATE_NOOP only marks the names for extraction in the CheckHelper context. translated()
// looks them up at call time, so they follow the translator installed then.
const TypeRow kTypes[] = {
    {FUNC_ECG, "ecg.dat", "tb_ecg", ":/treeEcg", QT_TRANSLATE_NOOP("CheckHelper", "ECG Recorder"),
     QT_TRANSLATE_NOOP("CheckHelper", "ECG_Report"), 185, "ecg"},
    {FUNC_OXI, "oxi.dat", "tb_oxi", ":/treeOxi", QT_TRANSLATE_NOOP("CheckHelper", "Pulse Oximeter"), "", 120, ""},
    {FUNC_TEMP, "tmp.dat", "tb_temperature", ":/treeTemp", QT_TRANSLATE_NOOP("CheckHelper", "Thermometer"), "", 100, ""},
    {FUNC_PEDO, "ped.dat", "tb_pedo", ":/treePedo", QT_TRANSLATE_NOOP("CheckHelper", "Pedometer"), "", 140, ""},
    {FUNC_DAILY, "dlc.dat", "tb_dailycheck", ":/treeDaily", QT_TRANSLATE_NOOP("CheckHelper", "Daily Check"),
     QT_TRANSLATE_NOOP("CheckHelper", "Daily_Check_Report"), 210, "dailycheck"},
    {FUNC_SPOT, "spc.dat", "tb_spotcheck", ":/treeSpot", QT_TRANSLATE_NOOP("CheckHelper", "Spot Check"),
     QT_TRANSLATE_NOOP("CheckHelper", "Spot_Check_Report"), 250, "spotcheck"},
    {FUNC_SLM, "slm.dat", "tb_slm", ":/treeSlm", QT_TRANSLATE_NOOP("CheckHelper", "Sleep Monitor"),
     QT_TRANSLATE_NOOP("CheckHelper", "Sleep_Monitor_Report"), 120, "sleepmonitor"},
    {FUNC_PELINDRA, "pld.dat", "tb_pelindra", ":/treeEcg", QT_TRANSLATE_NOOP("CheckHelper", "Pelindra Recorder"),
     QT_TRANSLATE_NOOP("CheckHelper", "ECG_Report"), 185, "pelindra"},
    {FUNC_NIBP, "nibp.dat", "tb_nibp", ":/treeNibp", QT_TRANSLATE_NOOP("CheckHelper", "NIBP"), "", 150, ""},
};

// A linear search over the nine rows; a combined or unknown value such as 3 matches none and
// returns null.
const TypeRow* row(CHECKFUNC func)
{
    for (const TypeRow& r : kTypes) {
        if (r.func == func)
            return &r;
    }
    return nullptr;
}

QString translated(const char* text)
{
    // An empty name, as in the report column of types without reports, stays empty instead of
    // being passed to the translator.
    if (!text || !*text)
        return QString();
    return QCoreApplication::translate("CheckHelper", text);
}

QMutex g_resultMutex;
QStringList g_ecgResults;

} // namespace

bool CheckHelper::isCheckFunc(int value)
{
    return row(CHECKFUNC(value)) != nullptr;
}

QString CheckHelper::fileName(CHECKFUNC func)
{
    const TypeRow* r = row(func);
    return r ? QString::fromLatin1(r->file) : QString();
}

QString CheckHelper::tableName(CHECKFUNC func)
{
    const TypeRow* r = row(func);
    return r ? QString::fromLatin1(r->table) : QString();
}

QString CheckHelper::treeIconPath(CHECKFUNC func)
{
    const TypeRow* r = row(func);
    return r ? QString::fromLatin1(r->icon) : QString();
}

QIcon CheckHelper::treeIcon(CHECKFUNC func)
{
    const QString path = treeIconPath(func);
    return path.isEmpty() ? QIcon() : ResourceIcon::icon(path);
}

QString CheckHelper::displayName(CHECKFUNC func)
{
    const TypeRow* r = row(func);
    return r ? translated(r->display) : QString();
}

QString CheckHelper::reportName(CHECKFUNC func)
{
    const TypeRow* r = row(func);
    return r ? translated(r->report) : QString();
}

int CheckHelper::itemHeight(CHECKFUNC func)
{
    const TypeRow* r = row(func);
    return r ? r->height : 0;
}

QString CheckHelper::waveFolder(CHECKFUNC func)
{
    const TypeRow* r = row(func);
    return r ? QString::fromLatin1(r->waveFolder) : QString();
}

bool CheckHelper::modelSupports(int modelCode, int func)
{
    return DeviceModels::supports(modelCode, func);
}

QString CheckHelper::reportWord()
{
    return tr("Report");
}

void CheckHelper::initEcgResultTexts()
{
    // The lock makes the list fill only once even when called from several threads. The texts keep
    // the language active at that first call.
    QMutexLocker lock(&g_resultMutex);
    if (!g_ecgResults.isEmpty())
        return;
    // ecgResultTexts indexes this list by position: 0 for a zero result, 8 for 0xFF, and bit + 1
    // for bits 0..5.
    g_ecgResults << tr("Regular ECG Rhythm")
                 << tr("High Heart Rate")
                 << tr("Low Heart Rate")
                 << tr("High QRS Value")
                 << tr("High ST Value")
                 << tr("Low ST Value")
                 << tr("Irregular ECG Rhythm")
                 << tr("Suspected Premature Beat")
                 << tr("Unable to Analyze");
}

QStringList CheckHelper::ecgResultTexts(quint8 result, int maxCount)
{
    initEcgResultTexts();
    QStringList texts;
    // 0 and 0xFF each return a single text before any bit is read.
    if (result == 0)
        return {g_ecgResults.at(0)};
    if (result == 0xFF)
        return {g_ecgResults.at(8)};
    // Bits are read from 0 upward, and bit 7 is never read. 0x06 gives "Low Heart Rate" and "High
    // QRS Value", while a maxCount of 1 stops after the first text; a maxCount of 0 or less sets
    // no limit.
    for (int bit = 0; bit <= 6; ++bit) {
        if (maxCount > 0 && texts.size() >= maxCount)
            break;
        if (!(result & (1u << bit)))
            continue;
        // Bit 6 ends the loop whether or not its text was added.
        if (bit == 6) {
            // Irregular rhythm is reported only on its own.
            if (texts.isEmpty())
                texts << g_ecgResults.at(6);
            break;
        }
        texts << g_ecgResults.at(bit + 1);
    }
    return texts;
}

QString CheckHelper::bpResultText(int sys, int dia)
{
    // Both pressures must be under 140/90 for either in-range text, so 150/80 or 120/95 is high.
    // Within that range, a zero or negative value on either side, such as 120/0, gives Unable to
    // Analyze.
    if (sys < 140 && dia < 90) {
        if (sys >= 1 && dia >= 1)
            return tr("Normal range blood pressure");
        return tr("Unable to Analyze");
    }
    return tr("High range blood pressure");
}

QString CheckHelper::spo2ResultText(int code)
{
    switch (code) {
    case 0:
        return tr("Normal Blood Oxygen");
    case 1:
        return tr("Low Blood Oxygen");
    default:
        return tr("Unable to Analyze");
    }
}

// An unknown code clears faceIcon, so no earlier path is left in it.
void CheckHelper::slmResult(int code, QString& text, QString& faceIcon)
{
    switch (code) {
    case 0:
        faceIcon = QStringLiteral(":/happy");
        text = tr("No abnormalities detected");
        break;
    case 1:
        faceIcon = QStringLiteral(":/sad");
        text = tr("Blood Oxygen drops detected");
        break;
    default:
        faceIcon.clear();
        text = tr("Unable to Analyze");
        break;
    }
}

QString CheckHelper::faceIcon(quint8 face)
{
    switch (face) {
    case 0:
        return QStringLiteral(":/happy");
    case 1:
        return QStringLiteral(":/sad");
    default:
        return QString();
    }
}

QString CheckHelper::bandwidthText(quint8 mode)
{
    // Only bit 0 of mode is read.
    return (mode & 1) ? tr("Wide") : tr("Normal");
}

void CheckHelper::leadInfo(qint8 way, QString& leadText, QString& cableText, int& stFlag)
{
    // Ways 1..5 set all three outputs, and stFlag is 1 for ways 3, 4 and 5. Any other value leaves
    // the outputs as the caller set them.
    switch (way) {
    case 1:
        leadText = tr("LEAD I");
        cableText = tr("No");
        stFlag = 0;
        break;
    case 2:
        leadText = tr("LEAD II");
        cableText = tr("No");
        stFlag = 0;
        break;
    case 3:
        leadText = tr("LEAD I");
        cableText = tr("Yes");
        stFlag = 1;
        break;
    case 4:
        leadText = tr("LEAD II");
        cableText = tr("Yes");
        stFlag = 1;
        break;
    case 5:
        leadText = tr("LEAD Pelindra");
        cableText = QString();
        stFlag = 1;
        break;
    default:
        break;
    }
}

QString CheckHelper::formatCheckTime(const DevDateTime* dt, const QString& separator)
{
    // Years outside 1900..9999 would give keys of other lengths, which a
    // bare checktime column and the wave file names do not keep.
    if (!dt || !isValidDevDateTime(*dt))
        return QString();
    // The English locale and fixed patterns keep the text free of the system locale's formats. An
    // empty separator gives the 14-digit form yyyyMMddHHmmss; any other separator gives
    // yyyy<sep>MM<sep>dd HH:mm:ss.
    const QDate date(dt->year, dt->month, dt->day);
    const QTime time(dt->hour, dt->minute, dt->second);
    const QLocale english(QLocale::English);
    const QString datePattern = QStringLiteral("yyyy%1MM%2dd").arg(separator, separator);
    const QString dateText = english.toString(date, datePattern);
    if (separator.isEmpty())
        return dateText + english.toString(time, QStringLiteral("HHmmss"));
    return dateText + QLatin1Char(' ') + english.toString(time, QStringLiteral("HH:mm:ss"));
}

QString CheckHelper::formatTemperature(int tenthsCelsius)
{
    // The one-argument forms take the unit from the application configuration.
    return formatTemperature(tenthsCelsius, AppConfig::instance()->temp());
}

QString CheckHelper::formatTemperature(int v, bool celsius)
{
    if (celsius) {
        // Truncating division puts the sign on both parts of a negative
        // value ("-1.-5"); print the sign once instead.
        const QString sign = v < 0 ? QStringLiteral("-") : QString();
        // -15 gives the sign "-" and a magnitude of 15, printed as "-1.5℃".
        const int magnitude = v < 0 ? -v : v;
        return QStringLiteral("%1%2.%3\u2103").arg(sign).arg(magnitude / 10).arg(magnitude - 10 * (magnitude / 10));
    }
    // Integer arithmetic in tenths of a degree Fahrenheit: 370 becomes 666 + 320 = 986, shown as
    // "98.6℉". The division truncates toward zero.
    const int tenthsF = v * 9 / 5 + 320;
    return QString::asprintf("%0.1f", tenthsF / 10.0) + QStringLiteral("\u2109");
}

QString CheckHelper::emptyTemperature()
{
    return emptyTemperature(AppConfig::instance()->temp());
}

QString CheckHelper::emptyTemperature(bool celsius)
{
    return celsius ? QStringLiteral("--\u2103") : QStringLiteral("--\u2109");
}

QString CheckHelper::genderText(int sex)
{
    switch (sex) {
    case 0:
        return QCoreApplication::translate("Common", "Male");
    case 1:
        return QCoreApplication::translate("Common", "Female");
    default:
        return QString();
    }
}

QString CheckHelper::genderCode(int sex)
{
    // The code is the reverse of sex: 0 maps to "1" and 1 to "0", and any other value gives an
    // empty string.
    switch (sex) {
    case 0:
        return QStringLiteral("1");
    case 1:
        return QStringLiteral("0");
    default:
        return QString();
    }
}

QString CheckHelper::dirOfPath(const QString& path)
{
    // "a/b/c.dat" gives "a/b". A path without '/' comes back whole, and "/x" gives an empty
    // string.
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? path : path.left(slash);
}
