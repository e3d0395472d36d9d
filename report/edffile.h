#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVector>

// One continuous EDF+ file (16-bit samples) as it is to be written, and the
// writing of it through EDFlib, the reference writer of the format. It knows
// nothing of measurements: EdfExport fills it.
//
// Every channel holds the same number of samples, in data records of
// samplesPerRecord samples each. The header's texts are printable ASCII, as
// EDF requires: asciiField() transliterates what it can and replaces the
// rest.
class EdfFile
{
public:
    // EDFlib keeps this many bytes of an annotation's text (UTF-8) and cuts
    // the rest, also in the middle of a character; annotationText() cuts
    // before a whole character instead.
    static constexpr int kMaxAnnotationBytes = 40;
    // Each annotation signal holds one annotation per data record; EDFlib
    // allows this many of them.
    static constexpr int kMaxAnnotationSignals = 64;
    // Units of onsets and durations: ten-thousandths of a second.
    static constexpr qint64 kTimeUnitsPerSecond = 10000;

    struct Channel {
        QByteArray label;       // at most 16 characters
        QByteArray dimension;   // at most 8
        int digitalMin = -32768;
        int digitalMax = 32767;
        double physicalMin = -32768;
        double physicalMax = 32767;
        // Digital values; the same count in every channel.
        QVector<qint16> samples;
    };

    struct Annotation {
        qint64 onset = 0;
        // Negative: the annotation marks a moment.
        qint64 duration = -1;
        QString text;
    };

    // The patient: empty texts, an unknown sex and an invalid birth date are
    // written as "X".
    QString patientCode;
    // 0 male, 1 female, anything else unknown.
    int sex = -1;
    QDate birthDate;
    QString patientName;
    // The recording: the equipment's code and free text after it.
    QString equipment;
    QString recordingAdditional;
    // The start on the recording device's clock. EDF+ holds the years 1985
    // to 2084 only.
    QDateTime start;
    int samplesPerRecord = 1;
    // The length of a data record in EDFlib's units of 10 microseconds
    // (100000 for one second); 0.001 to 60 seconds.
    int recordDuration = 100000;
    QVector<Channel> channels;
    QVector<Annotation> annotations;

    // Writes the file at path (created 0600; a link, FIFO or device at path
    // is refused). False with the reason when the content cannot be written
    // as EDF+ or the file cannot be written whole; a half-written file is
    // removed. A file already at path is replaced only by a whole new one:
    // when the export fails, it stays as it was.
    bool write(const QString& path, QString* error = nullptr) const;

    // A header text in printable ASCII: letters with accents lose them, a
    // few letters are spelled out (ß as ss, Æ as AE, Ø as O), full-width
    // forms become their ASCII twins, white space becomes a blank, and any
    // other character becomes "?". Trimmed.
    static QByteArray asciiField(const QString& text);
    // The text as UTF-8, cut before the first character that would end
    // beyond kMaxAnnotationBytes.
    static QByteArray annotationText(const QString& text);
    // The most samples, up to limit, that split count into whole data
    // records; count itself when it is not above limit, 1 for a prime count
    // above it. 0 for an empty count.
    static int recordSplit(int count, int limit);
    // Bytes a file of this layout has: the header, then each data record.
    // The header's own fields are read from data (at least 256 bytes); -1
    // when they are not numbers.
    static qint64 expectedSize(const QByteArray& header);

private:
    // Checks what EDF+ or EDFlib would refuse or write wrongly.
    bool validate(QString* error) const;
    // Writes path itself, truncating what is there.
    bool writeInPlace(const QString& path, QString* error) const;
    // Runs EDFlib on a path of our own.
    bool writeWithEdflib(const QByteArray& localPath, QString* error) const;
};
