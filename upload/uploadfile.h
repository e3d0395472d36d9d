#pragma once

#include <QString>

class QFile;

// How opening a file for an upload went.
enum class UploadFileOpen {
    Opened,
    // Nothing at the path: a measurement may simply not have that file.
    Missing,
    // Something is there but cannot be sent: no permission, a folder, a
    // FIFO or device, a symbolic link, a read error.
    Failed,
};

// Opens path read-only for sending it to the upload service. Only a regular
// file of its own is opened: a symbolic link put in the data directory
// could otherwise send any file the user can read, and a FIFO would block
// the upload thread. On Failed, error (if given) tells why.
UploadFileOpen openUploadFile(QFile& file, const QString& path, QString* error = nullptr);
