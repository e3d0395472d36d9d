#pragma once

#include "model/records.h"

#include <QByteArray>
#include <QString>

// The sleep samples of a night as a CSV file: the start time, a header, and
// one line per 2-second entry with its time, SpO2 and pulse rate. Every line
// ends with a comma before its line feed, as spreadsheets of the monitor's
// users expect.
class SleepCsv
{
public:
    // Seconds between two entries.
    static constexpr int kEntrySeconds = 2;

    // The file's content. samples holds count entries of two bytes (SpO2,
    // pulse rate), written as the unsigned numbers they are, 255 included.
    static QByteArray text(const SlmRecord& record, const quint8* samples, int count);

    // Writes the file (created 0600). False when it cannot be created or
    // not be written whole; a half-written file is removed, and a file it
    // was to replace stays as it was.
    static bool write(const QString& path, const SlmRecord& record, const quint8* samples, int count,
                      QString* error = nullptr);
};
