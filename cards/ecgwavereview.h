#pragma once

#include "cards/ecgwavedata.h"
#include "cards/reviewinterface.h"

// The review side of the ECG-family cards (ECG, Pelindra, daily and spot
// check): the wave they read once, handed to the report viewer as it is.
class EcgWaveReview : public ReviewInterface
{
public:
    const EcgWaveHeader* result() const override { return &m_wave.header(); }
    const qint16* samples() const override { return m_wave.samples(); }
    int sampleCount() const override { return m_wave.sampleCount(); }

protected:
    EcgWaveData m_wave;
};
