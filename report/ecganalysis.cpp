/*
 * Turns the scroll position, the rulers and the wave area's rectangle into sample indices, times
 * and pixel positions for the ECG analysis view. setData must run first: it fixes the samples,
 * count and heart rate that every other method reads, and it resets the scroll position and
 * rulers. The geometry methods all derive the window's start from m_position in 0.04 s steps.
 */
#include "report/ecganalysis.h"

#include <QtMath>

#include <algorithm>
#include <cmath>
#include <cstdlib>

void EcgAnalysis::setData(const EcgWaveHeader* result, const qint16* samples, int count)
{
    m_samples = samples;
    // A null sample pointer forces a count of 0, so sampleAt and stripPoints never index it.
    m_count = samples ? std::max(0, count) : 0;
    m_heartRate = result ? int(result->hr) : 0;
    m_beatSamples = beatSamplesFor(m_heartRate);
    m_position = 0;
    m_selected = RulerB;
    // The rulers are placed only after the samples and count are set, so their values come from
    // the new recording.
    placeRuler(RulerA, 0.4);
    placeRuler(RulerB, 1.0);
}

int EcgAnalysis::beatSamplesFor(int heartRate)
{
    // Heart rate 75 gives 60 * 250 / 75 = 200 samples per beat; the division truncates.
    return heartRate > 0 ? 60 * kSampleRate / heartRate : 0;
}

int EcgAnalysis::scrollMaximumFor(int count)
{
    // The last window starts 6 whole seconds before the recording's end; a
    // recording shorter than that stays at the start.
    return std::max(0, (std::max(0, count) / kSampleRate - 6) * kStepsPerSecond);
}

void EcgAnalysis::setPosition(int position)
{
    m_position = std::clamp(position, 0, scrollMaximum());
}

int EcgAnalysis::sampleAt(double time) const
{
    // The negated comparison also rejects NaN, not just negative times.
    if (!m_samples || !(time >= 0))
        return 0;
    const double index = kSampleRate * time;
    // The index is compared as a double before truncation; 0.4 s reads index 100.
    if (index >= m_count)
        return 0;
    return m_samples[int(index)];
}

void EcgAnalysis::placeRuler(Ruler r, double time)
{
    RulerState& state = r == RulerA ? m_a : m_b;
    state.time = time;
    state.value = sampleAt(time);
}

QString EcgAnalysis::timeDiffText() const
{
    // Rulers at 0.4 and 1.0 s give ": 600 ms"; int() truncates any fraction of a millisecond.
    return QString::asprintf(": %d ms", std::abs(int((m_a.time - m_b.time) * 1000)));
}

QString EcgAnalysis::voltageDiffText() const
{
    return QString::asprintf(": %.2f mV", std::abs(m_a.value - m_b.value) / kUnitsPerMv);
}

int EcgAnalysis::peakIndex(const qint16* samples, int count, int from, int beat, bool highest)
{
    if (!samples || from < 0 || from >= count || beat <= 0)
        return -1;
    // A beat that reaches past the recording stops at its last sample.
    const int last = int(std::min<qint64>(qint64(from) + beat - 2, qint64(count) - 1));
    if (last < from)
        return -1;
    int best = from;
    for (int i = from + 1; i <= last; ++i) {
        // A strict comparison means ties keep the earliest sample.
        if (highest ? samples[i] > samples[best] : samples[i] < samples[best])
            best = i;
    }
    return best;
}

bool EcgAnalysis::moveSelectedToPeak(bool highest)
{
    RulerState& state = m_selected == RulerA ? m_a : m_b;
    if (!(state.time >= 0))
        return false;
    const double from = kSampleRate * state.time;
    // Checked before the int conversion, so a time past the end is rejected without conversion. No
    // heart rate makes the beat 0, and peakIndex then returns -1.
    if (from >= m_count)
        return false;
    const int index = peakIndex(m_samples, m_count, int(from), m_beatSamples, highest);
    if (index < 0)
        return false;
    state.time = index / double(kSampleRate);
    state.value = m_samples[index];
    return true;
}

int EcgAnalysis::wheelSteps(int delta)
{
    // Delta 60 gives 1 and -60 gives 0; -180 gives -1.
    return int(std::floor(delta / 120.0 + 0.5));
}

double EcgAnalysis::timeAtColumn(int x, const QRect& area) const
{
    return windowStart() + double(x - area.left()) / area.width() * kWindowSeconds;
}

bool EcgAnalysis::columnOfTime(double time, const QRect& area, double* column) const
{
    const double t0 = windowStart();
    if (time < t0 || time > t0 + kWindowSeconds)
        return false;
    if (column)
        *column = area.left() + area.width() * (time - t0) / kWindowSeconds;
    return true;
}

double EcgAnalysis::levelOf(int value, const QRect& area)
{
    // A quarter of the height is one millivolt, so 2 mV (1560 units) lands exactly on area.top().
    return area.top() + area.height() * 0.5 - ((area.height() * value) / 4) / kUnitsPerMv;
}

QPolygonF EcgAnalysis::stripPoints(const QRect& area) const
{
    QPolygonF points;
    const double baseline = area.top() + area.height() * 0.5;
    const float factor = float((area.height() / 4) / kUnitsPerMv);
    const int first = firstSample();
    const int remaining = m_count - first;
    // With a 700-pixel area, 1750 samples over 699 columns is about 2.5 samples per column.
    const float perColumn = float(kWindowSeconds * kSampleRate) / float(area.right() - area.left());
    points.reserve(area.width());
    int k = 0;
    for (int x = area.left(); x < area.right() - 1; ++x, ++k) {
        const int index = int(perColumn * k);
        if (index >= remaining) {
            points << QPointF(x + 1, baseline);
            continue;
        }
        const int v = m_samples[first + index];
        // Skipping the point leaves no vertex, so the polyline joins its neighbours straight
        // across the gap.
        if (v < -kDrawLimit || v > kDrawLimit)
            continue;
        float y = float(baseline) - float(v) * factor;
        y = std::min(y, float(area.bottom()));
        y = std::max(y, float(area.top()));
        points << QPointF(x + 1, y);
    }
    return points;
}

int EcgAnalysis::rowLevel(int row)
{
    return row % 15 == 0 ? 2 : (row % 5 == 0 ? 1 : 0);
}

int EcgAnalysis::columnLevel(int step)
{
    return step % 25 == 0 ? 2 : (step % 5 == 0 ? 1 : 0);
}

double EcgAnalysis::secondLabelSpacing(const QRect& area)
{
    return area.width() / double(kWindowSteps) * kStepsPerSecond;
}

int EcgAnalysis::firstLabelSecond() const
{
    // Rounds up: position 30 (1.2 s) labels second 2 first.
    return (m_position + kStepsPerSecond - 1) / kStepsPerSecond;
}

QRectF EcgAnalysis::firstSecondLabel(const QRect& area, int fontPixelSize) const
{
    const double w = area.width() / double(kWindowSteps);
    const int rest = m_position % kStepsPerSecond;
    const int stepsToSecond = rest == 0 ? 0 : kStepsPerSecond - rest;
    // Position 30 leaves 20 steps to second 2. The box starts at 17 steps and is 6 steps wide, so
    // its centre is on that second's grid line.
    return QRectF(area.left() - 3 * w + stepsToSecond * w, area.bottom() + 2, 6 * w, fontPixelSize);
}
