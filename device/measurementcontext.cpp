/*
 * Fills a context from the application configuration and, when withModel is set, the stored device
 * row; a device that is not stored leaves modelCode at -1.
 */
#include "device/measurementcontext.h"

#include "app/base/appconfig.h"
#include "db/dboperator.h"

MeasurementContext MeasurementContext::read(const QString& sn, bool withModel)
{
    MeasurementContext context;
    const AppConfig* config = AppConfig::instance();
    context.dataDir = config->dataDir();
    context.celsius = config->temp();
    context.metric = config->distance();
    if (!withModel)
        return context;
    const DeviceInfo device = DbOperator::instance()->device(sn);
    if (!device.isEmpty())
        context.modelCode = device.hwMajor;
    return context;
}
