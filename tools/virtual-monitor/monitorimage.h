#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

// What a monitor holds: its 30-byte information block (the probe reply's
// payload) and its files, by the name the host asks for them with.
//
// On disk an image is a folder with "info.bin" (the information block) and
// a sub-folder "files" holding one file per device file, under its device
// name. The virtual monitor plays such folders; tools/sample-monitors writes
// them.
class MonitorImage
{
public:
    static constexpr int kInfoSize = 30;

    QByteArray info;
    QMap<QString, QByteArray> files;

    // The serial number of the information block (bytes 5..17, up to the
    // first NUL) and the model code (byte 0).
    QString serialNumber() const;
    int model() const;

    // Writes the folder; files already in its "files" sub-folder that the
    // image does not hold are removed, nothing else is touched.
    bool save(const QString& dir, QString* error = nullptr) const;
    // Reads a folder written by save(). Names that no monitor could send
    // (longer than 19 characters, not Latin-1) are skipped.
    static bool load(const QString& dir, MonitorImage* out, QString* error = nullptr);

    // Whether a device file name fits the command frame.
    static bool isValidDeviceName(const QString& name);
};
