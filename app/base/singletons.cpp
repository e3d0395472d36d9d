#include "app/base/singletons.h"

#include "app/base/processsingleton.h"

#include <QBasicMutex>
#include <QMutexLocker>

#include <algorithm>

namespace {

// Plain data: usable from the exit handlers, whatever order the static
// objects of the process are torn down in.
constexpr int kMaxSingletons = 16;
QBasicMutex g_mutex;
void (*g_destroy[kMaxSingletons])() = {};
int g_count = 0;

} // namespace

namespace ProcessSingletons {

void registerDestroy(void (*destroy)())
{
    QMutexLocker lock(&g_mutex);
    auto* end = g_destroy + g_count;
    auto* found = std::find(g_destroy, end, destroy);
    if (found != end) {
        std::rotate(found, found + 1, end);
        return;
    }
    if (g_count < kMaxSingletons)
        g_destroy[g_count++] = destroy;
}

void unregisterDestroy(void (*destroy)())
{
    QMutexLocker lock(&g_mutex);
    auto* end = g_destroy + g_count;
    auto* found = std::find(g_destroy, end, destroy);
    if (found == end)
        return;
    std::rotate(found, found + 1, end);
    --g_count;
}

void destroyAll()
{
    while (true) {
        void (*destroy)() = nullptr;
        {
            QMutexLocker lock(&g_mutex);
            if (g_count == 0)
                return;
            destroy = g_destroy[g_count - 1];
        }
        // Unregisters itself; a destructor may create or end others.
        destroy();
        QMutexLocker lock(&g_mutex);
        if (g_count > 0 && g_destroy[g_count - 1] == destroy)
            --g_count;
    }
}

} // namespace ProcessSingletons

void halvienDestroySingletons()
{
    ProcessSingletons::destroyAll();
}
