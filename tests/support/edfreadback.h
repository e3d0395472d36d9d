#pragma once

// Reads an EDF+ file back with biosig's save2gdf (Debian: biosig-tools), a
// reader that shares no code with EDFlib: it converts the file to biosig's
// ASCII form (a header file and one file of physical values a channel),
// which is parsed here. The fixed-width EDF header is also read directly.

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <QTextStream>
#include <QVector>

#include <cmath>

namespace edftest {

struct ReadChannel {
    QMap<QString, QString> fields;  // Label, PhysicalUnits, SamplingRate, DigMin, ...
    QVector<double> values;         // physical values as biosig computes them
    QString label() const { return fields.value(QStringLiteral("Label")); }
    double number(const char* key) const { return fields.value(QString::fromLatin1(key)).toDouble(); }
};

struct ReadEvent {
    double pos = 0;   // seconds from the start
    double dur = 0;   // seconds
    QString text;
};

struct ReadBack {
    QString error;                  // empty when the file was read
    QMap<QString, QString> header;  // Duration, Recording.Time, Patient.Id, ...
    QVector<ReadChannel> channels;  // the signals (the annotation signal not among them)
    QVector<ReadEvent> events;

    double duration() const { return header.value(QStringLiteral("Duration")).toDouble(); }
    // The start as biosig reads it, to the millisecond (biosig's own time
    // type leaves a few microseconds off).
    QDateTime start() const
    {
        const QString text = header.value(QStringLiteral("Recording.Time"));
        QDateTime t = QDateTime::fromString(text.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        t.setTimeSpec(Qt::UTC);
        const double fraction = text.mid(19).toDouble();
        return t.addMSecs(qint64(std::llround(fraction * 1000)));
    }
    QStringList eventTexts() const
    {
        QStringList texts;
        for (const ReadEvent& e : events)
            texts << e.text;
        return texts;
    }
};

inline QString save2gdf()
{
    return QStandardPaths::findExecutable(QStringLiteral("save2gdf"));
}

// "key\t= value\t# comment" -> key, value
inline bool splitField(const QString& line, QString* key, QString* value)
{
    const int eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
        return false;
    *key = line.left(eq).trimmed();
    QString rest = line.mid(eq + 1);
    const int comment = rest.indexOf(QLatin1String("\t#"));
    if (comment >= 0)
        rest.truncate(comment);
    *value = rest.trimmed();
    return true;
}

inline ReadBack readBack(const QString& edfPath)
{
    ReadBack r;
    const QString program = save2gdf();
    if (program.isEmpty()) {
        r.error = QStringLiteral("save2gdf not installed");
        return r;
    }
    QTemporaryDir out;
    QProcess p;
    p.setWorkingDirectory(out.path());
    p.start(program, {QStringLiteral("-f=ASCII"), edfPath, out.filePath(QStringLiteral("read.asc"))});
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        r.error = QStringLiteral("save2gdf failed: ") + QString::fromLocal8Bit(p.readAllStandardError());
        return r;
    }
    QFile asc(out.filePath(QStringLiteral("read.asc")));
    if (!asc.open(QIODevice::ReadOnly)) {
        r.error = QStringLiteral("no ASCII header written");
        return r;
    }
    QTextStream in(&asc);
    in.setCodec("UTF-8");
    enum { Top, Channels, Events } section = Top;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.startsWith(QLatin1String("[Header 2]"))) {
            section = Channels;
            continue;
        }
        if (line.startsWith(QLatin1String("[EVENT TABLE]"))) {
            section = Events;
            in.readLine();  // the column titles
            continue;
        }
        if (section == Events) {
            const QStringList cells = line.split(QLatin1Char('\t'));
            if (cells.size() >= 5)
                r.events.append({cells.at(1).toDouble(), cells.at(2).toDouble(), cells.mid(4).join(QLatin1Char('\t'))});
            continue;
        }
        QString key;
        QString value;
        if (!splitField(line, &key, &value))
            continue;
        if (section == Top) {
            r.header.insert(key, value);
        } else {
            if (key == QLatin1String("Filename"))
                r.channels.append(ReadChannel());
            if (!r.channels.isEmpty())
                r.channels.last().fields.insert(key, value);
        }
    }
    for (ReadChannel& c : r.channels) {
        // save2gdf names the value files by the path it was given.
        const QString name = c.fields.value(QStringLiteral("Filename"));
        QFile values(QDir::isAbsolutePath(name) ? name : out.filePath(name));
        if (!values.open(QIODevice::ReadOnly)) {
            r.error = QStringLiteral("no values of ") + c.label();
            return r;
        }
        const QList<QByteArray> lines = values.readAll().split('\n');
        for (const QByteArray& l : lines) {
            if (!l.trimmed().isEmpty())
                c.values.append(l.trimmed().toDouble());
        }
    }
    return r;
}

// A field of the fixed-width ASCII header, read from the file's bytes:
// the patient (offset 8, 80 bytes), the recording (88, 80), the start date
// (168, 8) and time (176, 8), a signal's label (256, 16) and so on.
inline QByteArray headerField(const QString& edfPath, int offset, int width)
{
    QFile f(edfPath);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll().mid(offset, width).trimmed();
}

} // namespace edftest
