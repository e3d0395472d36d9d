#pragma once

#include <QString>

class QFile;

// Opens path for writing, truncated, as a regular file of its own: a new
// file is created readable by its owner only (0600), and a symbolic link, a
// FIFO or a device at the path is refused. On failure error (if given) tells why.
bool openPrivateFileForWriting(QFile& file, const QString& path, QString* error = nullptr);
