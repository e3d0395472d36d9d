#include "app/singletons.h"

#include "app/appconfig.h"
#include "app/processsingleton.h"

void halvienDestroySingletons()
{
    ProcessSingleton<AppConfig>::destroy();
}
