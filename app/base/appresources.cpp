/*
 * Registers the four compiled-in resource collections on the first call; later calls return at the
 * flag.
 */
#include "app/base/appresources.h"

#include <QtGlobal>

static void initAll()
{
    Q_INIT_RESOURCE(images);
    Q_INIT_RESOURCE(styles);
    Q_INIT_RESOURCE(ddl);
    Q_INIT_RESOURCE(translations);
}

void halvienInitResources()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    initAll();
}
