/*
 * Builds the file names the report save dialogs propose, from the serial number, the report name
 * of the check type and the record's check time. It also works out the folder to propose next time
 * from the path the user chose. The serial number and the report name pass through namePart. The
 * check time is used as formatCheckTime returns it.
 */
#include "report/reportfilenames.h"

#include "catalogue/checkfunc.h"
#include "catalogue/checkhelper.h"

QString ReportFileNames::namePart(const QString& text)
{
    QString part = text;
    // Both separators become "_", so "AB/12\3" turns into "AB_12_3". No other character is
    // changed.
    part.replace(QLatin1Char('/'), QLatin1Char('_'));
    part.replace(QLatin1Char('\\'), QLatin1Char('_'));
    return part;
}

QString ReportFileNames::pdf(const QString& sn, int checkType, const DevDateTime* time)
{
    // The time is formatted with an empty second argument, as in the other names. checkTimeText
    // passes "/" there instead.
    return QStringLiteral("%1_%2_").arg(namePart(sn), namePart(CheckHelper::reportName(CHECKFUNC(checkType))))
           + CheckHelper::formatCheckTime(time, QString()) + QStringLiteral(".pdf");
}

QString ReportFileNames::jpg(const QString& sn, int checkType, const DevDateTime* time)
{
    return QStringLiteral("%1_%2_%3.jpg")
        .arg(namePart(sn), namePart(CheckHelper::reportName(CHECKFUNC(checkType))),
             CheckHelper::formatCheckTime(time, QString()));
}

QString ReportFileNames::edf(const QString& sn, int checkType, const DevDateTime* time)
{
    return QStringLiteral("%1_%2_%3.edf")
        .arg(namePart(sn), namePart(CheckHelper::reportName(CHECKFUNC(checkType))),
             CheckHelper::formatCheckTime(time, QString()));
}

QString ReportFileNames::csv(const QString& sn, const DevDateTime* time)
{
    // Unlike the other names, the CSV name has no report name: only serial number and check time.
    return namePart(sn) + QLatin1Char('_') + CheckHelper::formatCheckTime(time, QString()) + QStringLiteral(".csv");
}

QString ReportFileNames::proposedPath(const QString& lastSaveDir, const QString& name)
{
    // The folder and the name are joined with a single "/".
    return lastSaveDir + QLatin1Char('/') + name;
}

QString ReportFileNames::saveDirOf(const QString& path)
{
    return CheckHelper::dirOfPath(path);
}
