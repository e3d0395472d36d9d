#pragma once

#include "model/records.h"

#include <QByteArray>
#include <QString>
#include <QVector>

// Reads an ECG wave file: the 21-byte header, then `gap` bytes, then the
// signed 16-bit samples. Returns false (and leaves the outputs empty) when
// the file cannot be opened or holds less than a header.
bool readEcgWaveFile(const QString& path, EcgWaveHeader& header, QVector<qint16>& samples);

// The same from the file's bytes. The sample count is (size - 21 - gap) / 2,
// 0 when the gap reaches past the end; the header's own wave length is not
// trusted.
bool parseEcgWave(const QByteArray& bytes, EcgWaveHeader& header, QVector<qint16>& samples);

// ECG samples: 250 per second, 779.9732209273494 units per mV; values beyond
// +-30000 are not samples.
constexpr int kEcgSampleRate = 250;
constexpr double kEcgUnitsPerMv = 779.9732209273494;
constexpr int kEcgSampleLimit = 30000;
// No monitor records anywhere near this; larger files are refused.
constexpr qint64 kMaxEcgWaveFileSize = 64 * 1024 * 1024;
