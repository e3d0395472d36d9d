/*
 * Stores a monitor image as a folder and reads it back: "info.bin" holds the information block and
 * the "files" sub-folder holds one file per device file. save() replaces info.bin in one step,
 * deletes files the image no longer holds, then rewrites every held file. load() pads the block to
 * kInfoSize and reads every acceptable name. isValidDeviceName() is the single rule both
 * directions use to decide which names count.
 */
#include "monitorimage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

const char kInfoFile[] = "info.bin";
const char kFilesDir[] = "files";

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

} // namespace

QString MonitorImage::serialNumber() const
{
    // mid() returns fewer than 13 bytes when info is short. Bytes "AB\0..." give "AB"; with no
    // NUL, all 13 bytes are used.
    const QByteArray field = info.mid(5, 13);
    const int end = field.indexOf('\0');
    return QString::fromLatin1(end < 0 ? field : field.left(end));
}

int MonitorImage::model() const
{
    // Returns -1 only for an empty block; otherwise byte 0 is read unsigned, so it ranges from 0
    // to 255.
    return info.isEmpty() ? -1 : quint8(info.at(0));
}

bool MonitorImage::isValidDeviceName(const QString& name)
{
    // Nineteen characters plus a NUL fill the 20-byte name field that frameName() reads. "log.txt"
    // passes, and any 20-character name fails.
    if (name.isEmpty() || name.size() > 19 || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        // Above 0xFF cannot be sent as Latin-1. The slashes and the dot names are refused so a
        // name cannot leave the files folder.
        if (c.unicode() == 0 || c.unicode() > 0xFF || c == QLatin1Char('/') || c == QLatin1Char('\\'))
            return false;
    }
    return true;
}

bool MonitorImage::save(const QString& dir, QString* error) const
{
    QDir root(dir);
    // mkpath(".") creates the folder itself, along with any missing parents.
    if (!root.mkpath(QStringLiteral(".")) || !root.mkpath(QLatin1String(kFilesDir))) {
        setError(error, QStringLiteral("cannot create %1").arg(dir));
        return false;
    }
    QSaveFile infoFile(root.filePath(QLatin1String(kInfoFile)));
    // QSaveFile replaces info.bin only on commit(), so a failed write leaves the previous block in
    // place.
    if (!infoFile.open(QIODevice::WriteOnly) || infoFile.write(info) != info.size() || !infoFile.commit()) {
        setError(error, QStringLiteral("cannot write %1").arg(infoFile.fileName()));
        return false;
    }
    QDir filesDir(root.filePath(QLatin1String(kFilesDir)));
    // Hidden is included so dot-files are pruned too. A failed remove() is ignored.
    const QStringList existing = filesDir.entryList(QDir::Files | QDir::Hidden);
    for (const QString& name : existing) {
        if (!files.contains(name))
            filesDir.remove(name);
    }
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        // This check runs after info.bin is written and stale files are removed, so returning here
        // leaves the folder partly updated.
        if (!isValidDeviceName(it.key())) {
            setError(error, QStringLiteral("not a device file name: %1").arg(it.key()));
            return false;
        }
        QFile file(filesDir.filePath(it.key()));
        // Unlike info.bin, each file is truncated and written in place, not committed atomically.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(it.value()) != it.value().size()) {
            setError(error, QStringLiteral("cannot write %1").arg(file.fileName()));
            return false;
        }
    }
    return true;
}

bool MonitorImage::load(const QString& dir, MonitorImage* out, QString* error)
{
    QDir root(dir);
    QFile infoFile(root.filePath(QLatin1String(kInfoFile)));
    if (!infoFile.open(QIODevice::ReadOnly)) {
        setError(error, QStringLiteral("no %1 in %2").arg(QLatin1String(kInfoFile), dir));
        return false;
    }
    MonitorImage image;
    // A longer info.bin is cut to kInfoSize. A shorter one is zero-padded, so a 10-byte file gets
    // 20 NULs appended.
    image.info = infoFile.read(kInfoSize);
    image.info.append(QByteArray(kInfoSize - image.info.size(), '\0'));
    // A missing "files" folder lists nothing, which yields an image with no files and still
    // succeeds.
    QDir filesDir(root.filePath(QLatin1String(kFilesDir)));
    const QStringList names = filesDir.entryList(QDir::Files | QDir::Hidden);
    for (const QString& name : names) {
        if (!isValidDeviceName(name))
            continue;
        QFile file(filesDir.filePath(name));
        if (!file.open(QIODevice::ReadOnly)) {
            setError(error, QStringLiteral("cannot read %1").arg(file.fileName()));
            return false;
        }
        image.files.insert(name, file.readAll());
    }
    *out = image;
    return true;
}
