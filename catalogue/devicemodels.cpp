/*
 * Answers every DeviceModels query by looking the model code up in a fixed table, so each accessor
 * reads one field of the matching row. A code with no row gets a fallback row whose name is null.
 * For that row isKnown is false and name is empty, while its other fields leave every type and
 * value shown.
 */
#include "catalogue/devicemodels.h"

#include <QCoreApplication>

namespace {

struct ModelRow {
    int code;
    const char* name;
    int typeMask;
    bool measuresQt;
    bool usersHaveSex;
    bool versionOnEveryReportPage;
};

const ModelRow kModels[] = {
    {19, QT_TRANSLATE_NOOP("DevFilter", "Halvien Orb"), 0x6F, true, true, true},
    {50, QT_TRANSLATE_NOOP("DevFilter", "Halvien Tal"), 0x01, false, true, false},
    {51, QT_TRANSLATE_NOOP("DevFilter", "Halvien Mira"), 0x13, false, false, false},
};

// What is stored under a code of no model above: every type, every value.
const ModelRow kUnknown = {0, nullptr, 0x1FF, true, true, false};

// Scans the three rows in order and returns the first match. Any unmatched code falls through to
// kUnknown.
const ModelRow& row(int modelCode)
{
    for (const ModelRow& r : kModels) {
        if (r.code == modelCode)
            return r;
    }
    return kUnknown;
}

} // namespace

bool DeviceModels::isKnown(int modelCode)
{
    return row(modelCode).name != nullptr;
}

QString DeviceModels::name(int modelCode)
{
    const ModelRow& r = row(modelCode);
    // The table holds only source texts marked with QT_TRANSLATE_NOOP. They are translated here,
    // at call time.
    return r.name ? QCoreApplication::translate("DevFilter", r.name) : QString();
}

int DeviceModels::typeMask(int modelCode)
{
    return row(modelCode).typeMask;
}

bool DeviceModels::supports(int modelCode, int func)
{
    // This is a bitwise test. For model 51 (mask 0x13) and func 0x04: 0x13 & 0x04 = 0, so the
    // result is false. A func with several bits set is true if any one of them is in the mask.
    return (typeMask(modelCode) & func) != 0;
}

bool DeviceModels::measuresQt(int modelCode)
{
    return row(modelCode).measuresQt;
}

bool DeviceModels::usersHaveSex(int modelCode)
{
    return row(modelCode).usersHaveSex;
}

bool DeviceModels::versionOnEveryReportPage(int modelCode)
{
    return row(modelCode).versionOnEveryReportPage;
}
