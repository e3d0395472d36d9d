#pragma once

#include "model/records.h"

// A card whose ECG strip can be opened in the report viewer. The pointers
// stay valid as long as the card lives.
class ReviewInterface
{
public:
    virtual ~ReviewInterface() = default;

    // The result block (header) of the ECG wave file.
    virtual const EcgWaveHeader* result() const = 0;
    virtual const qint16* samples() const = 0;
    virtual int sampleCount() const = 0;
};
