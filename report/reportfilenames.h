#pragma once

#include <QString>

struct DevDateTime;

// The names the report viewers propose in their save dialogs, and where
// the dialogs open. The check time is the record's 14-digit key; an
// impossible date-time leaves it empty rather than inventing one.
class ReportFileNames
{
public:
    // "<sn>_<report name>_<check time>.pdf"
    static QString pdf(const QString& sn, int checkType, const DevDateTime* time);
    // "<sn>_<report name>_<check time>.jpg"
    static QString jpg(const QString& sn, int checkType, const DevDateTime* time);
    // "<sn>_<report name>_<check time>.edf", the signals as EDF+.
    static QString edf(const QString& sn, int checkType, const DevDateTime* time);
    // "<sn>_<check time>.csv", the sleep samples.
    static QString csv(const QString& sn, const DevDateTime* time);

    // The name in the folder saved to last.
    static QString proposedPath(const QString& lastSaveDir, const QString& name);
    // What becomes the folder saved to last once the user chose path:
    // everything before its last "/".
    static QString saveDirOf(const QString& path);

private:
    // A serial number is a device's word, not ours: a "/" in it would make
    // the proposed name point into another folder.
    static QString namePart(const QString& text);
};
