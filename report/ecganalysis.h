#pragma once

#include "model/records.h"

#include <QPolygonF>
#include <QRect>
#include <QString>

// What the ECG analysis dialog shows and measures, without the widgets: a
// 7-second window of the recording that scrolls in steps of 0.04 s (one
// millimetre at 25 mm/s), two rulers A and B with the sample under each,
// the time and voltage between them, and the search for the highest or
// lowest sample within one heartbeat.
//
// The samples are not owned; they must outlive the object.
class EcgAnalysis
{
public:
    static constexpr int kSampleRate = 250;
    static constexpr double kUnitsPerMv = 779.9732209273494;
    static constexpr int kWindowSeconds = 7;
    // Scroll steps per second.
    static constexpr int kStepsPerSecond = 25;
    static constexpr int kWindowSteps = kWindowSeconds * kStepsPerSecond;
    // Samples beyond +-3000 units (about 3.8 mV) are not drawn.
    static constexpr int kDrawLimit = 3000;

    enum Ruler { RulerA, RulerB };

    struct RulerState {
        double time = 0; // seconds from the start of the recording
        int value = 0;   // the sample under the ruler; 0 past the recording
    };

    // Scroll position 0, rulers at 0.4 s (A) and 1.0 s (B), B selected.
    void setData(const EcgWaveHeader* result, const qint16* samples, int count);

    const qint16* samples() const { return m_samples; }
    int count() const { return m_count; }
    int heartRate() const { return m_heartRate; }
    // Samples of one beat at the recording's heart rate; 0 without one.
    int beatSamples() const { return m_beatSamples; }
    static int beatSamplesFor(int heartRate);

    // The last scroll position: the window's end may pass the recording's
    // end by up to a second. A recording shorter than 6 seconds cannot
    // scroll at all.
    int scrollMaximum() const { return scrollMaximumFor(m_count); }
    static int scrollMaximumFor(int count);
    int position() const { return m_position; }
    // Limited to 0 ... scrollMaximum().
    void setPosition(int position);
    // Seconds at the window's left edge.
    double windowStart() const { return m_position / double(kStepsPerSecond); }
    // The index of the window's first sample.
    int firstSample() const { return m_position * (kSampleRate / kStepsPerSecond); }

    // The sample at (int)(250 t); 0 outside the recording.
    int sampleAt(double time) const;

    const RulerState& ruler(Ruler r) const { return r == RulerA ? m_a : m_b; }
    Ruler selected() const { return m_selected; }
    void select(Ruler r) { m_selected = r; }
    void placeRuler(Ruler r, double time);

    // ": 600 ms", the time between the rulers.
    QString timeDiffText() const;
    // ": 1.00 mV", the voltage between the samples under them.
    QString voltageDiffText() const;

    // Moves the selected ruler to the first highest (or lowest) sample
    // within one beat from the sample under it. False, and nothing moves,
    // when there is no heart rate or no sample left to look at.
    bool moveSelectedToPeak(bool highest);
    // The index of the first highest (lowest) sample of from ...
    // from + beat - 2, never beyond the last sample; -1 when that range holds
    // none.
    static int peakIndex(const qint16* samples, int count, int from, int beat, bool highest);

    // Wheel notches: delta / 120 to the nearest whole number, halves
    // upwards.
    static int wheelSteps(int delta);

    // --- Geometry of the window in the dialog's wave area -----------------

    // The time at pixel column x.
    double timeAtColumn(int x, const QRect& area) const;
    // The column of time t, or false when t lies outside the window.
    bool columnOfTime(double time, const QRect& area, double* column) const;
    // The height of a sample value: +2 mV at the top, -2 mV at the bottom.
    static double levelOf(int value, const QRect& area);
    // The strip of the window, one point per column; columns past the end
    // of the recording lie on the baseline, samples beyond the draw limit
    // are left out.
    QPolygonF stripPoints(const QRect& area) const;

    // Grid pens: 2 strong, 1 medium, 0 light. Rows every 1/15 mV strong
    // each 1 mV (15 rows), medium each 5; columns by their absolute step
    // number, strong each second (25), medium each 0.2 s (5).
    static int rowLevel(int row);
    static int columnLevel(int step);
    // The box of the first whole-second label at or after the window's
    // start, centred on that second's grid line; each next one is
    // secondLabelSpacing() to the right.
    QRectF firstSecondLabel(const QRect& area, int fontPixelSize) const;
    int firstLabelSecond() const;
    static double secondLabelSpacing(const QRect& area);

private:
    const qint16* m_samples = nullptr;
    int m_count = 0;
    int m_heartRate = 0;
    int m_beatSamples = 0;
    int m_position = 0;
    RulerState m_a;
    RulerState m_b;
    Ruler m_selected = RulerB;
};
