#pragma once

#include <QString>

// What the measurements of one device are shown with besides their records
// and patients: the data directory their files lie in, the units the user
// chose, and the device's model (which values it measures). The
// measurement list reads it once per list and hands it to its cards; a card
// made on its own, without a list, reads it when it fills.
struct MeasurementContext {
    QString dataDir;
    bool celsius = true;
    bool metric = true;
    int modelCode = -1; // -1: the device is not stored

    // The configuration and (withModel) the device's row as they are now:
    // the one place the cards' settings and model come from.
    static MeasurementContext read(const QString& sn, bool withModel = true);
};
