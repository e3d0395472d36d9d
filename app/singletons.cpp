#include "app/singletons.h"

#include "app/appconfig.h"
#include "app/datadirlock.h"
#include "app/processsingleton.h"
#include "db/dboperator.h"

void halvienDestroySingletons()
{
    // The database access reads dataDir from the configuration.
    ProcessSingleton<DbOperator>::destroy();
    ProcessSingleton<AppConfig>::destroy();
    ProcessSingleton<DataDirLock>::destroy();
}
