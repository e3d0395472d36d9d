#pragma once

#include <QString>

// What each monitor model can do, by its model code: byte 0 of the
// information block, stored as hwMajor. One table for the download, the
// import, the device manager, the tree and the cards.
//
//   19  Halvien Orb   ECG, oximeter, thermometer, pedometer, Spot Check,
//                     sleep monitor (mask 0x6F); QT measured; its reports
//                     show the version line on every page
//   50  Halvien Tal   ECG only; no QT
//   51  Halvien Mira  ECG, oximeter, Daily Check (0x13); no QT, and its
//                     users' sex is not given
//
// Any other code is no monitor this program lists; what is stored under it
// is shown with every type and every value.
class DeviceModels
{
public:
    static bool isKnown(int modelCode);
    // "Halvien Orb", "Halvien Tal", "Halvien Mira" (translation context
    // "DevFilter"); empty for any other code.
    static QString name(int modelCode);
    // The measurement types (CHECKFUNC bits) the model delivers.
    static int typeMask(int modelCode);
    static bool supports(int modelCode, int func);
    // Whether the model measures QT and QTc.
    static bool measuresQt(int modelCode);
    // Whether usr.dat gives the sex of the model's users.
    static bool usersHaveSex(int modelCode);
    // Whether its reports carry the version line on every page, not only
    // on the last.
    static bool versionOnEveryReportPage(int modelCode);
};
