/*
 * Builds the sleep CSV in memory and writes it through a replacement file. The bytes go to a
 * replacement path, a short or failed write removes that file, and only a complete file replaces
 * path. write reports each failure to the log and, when given, through the error string.
 */
#include "report/sleepcsv.h"

#include "app/base/privatefiles.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QLocale>

QByteArray SleepCsv::text(const SlmRecord& record, const quint8* samples, int count)
{
    const DevDateTime& dt = record.dt;
    // Counted as on the monitor's clock, which knows no daylight saving: a
    // night across the change keeps its 2-second steps.
    const QDateTime start(QDate(dt.year, dt.month, dt.day), QTime(dt.hour, dt.minute, dt.second), Qt::UTC);
    const QLocale english(QLocale::English);
    const QString pattern = QStringLiteral("yyyy/MM/dd HH:mm:ss");

    QByteArray out;
    // The reserve is a size estimate of about 28 bytes per line; it only avoids regrowth and does
    // not limit the output.
    if (count > 0 && samples)
        out.reserve(40 + count * 28);
    out += "Start time," + english.toString(start, pattern).toLatin1() + ",\n";
    out += "Time,Spo2,PR,\n";
    // Null samples still give the start line and the header. A count of 0 or less writes no entry
    // lines.
    if (!samples)
        return out;
    // Entry k is stamped start + 2k seconds; with a start of 23:59:58, entry 3 reads 00:00:04 on
    // the next day.
    for (int k = 0; k < count; ++k) {
        out += english.toString(start.addSecs(qint64(kEntrySeconds) * k), pattern).toLatin1();
        out += ',';
        // Even bytes hold SpO2 and odd bytes the pulse rate of the same entry.
        out += QByteArray::number(samples[2 * k]);
        out += ',';
        out += QByteArray::number(samples[2 * k + 1]);
        out += ",\n";
    }
    return out;
}

bool SleepCsv::write(const QString& path, const SlmRecord& record, const quint8* samples, int count, QString* error)
{
    QFile file;
    QString reason;
    const QString target = PrivateFiles::replacementPath(path);
    if (!PrivateFiles::openForWriting(file, target, &reason)) {
        qWarning() << "CSV" << path << "cannot be created:" << reason;
        if (error)
            *error = reason;
        return false;
    }
    const QByteArray bytes = text(record, samples, count);
    // True only when every byte was accepted and the flush succeeded; close can still raise an
    // error, which is checked next.
    const bool written = file.write(bytes) == bytes.size() && file.flush();
    file.close();
    if (!written || file.error() != QFileDevice::NoError) {
        qWarning() << "CSV" << path << "could not be written:" << file.errorString();
        if (error)
            *error = file.errorString();
        QFile::remove(target);
        return false;
    }
    if (!PrivateFiles::finishReplacement(target, path, true, &reason)) {
        qWarning() << "CSV" << path << "could not be written:" << reason;
        if (error)
            *error = reason;
        return false;
    }
    return true;
}
