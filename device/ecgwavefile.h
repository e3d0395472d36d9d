#pragma once

#include "db/records.h"

#include <QString>
#include <QVector>

// Reads an ECG wave file: the 21-byte header, then `gap` bytes, then the
// signed 16-bit samples. Returns false (and leaves the outputs empty) when
// the file cannot be opened or holds less than a header.
bool readEcgWaveFile(const QString& path, EcgWaveHeader& header, QVector<qint16>& samples);
