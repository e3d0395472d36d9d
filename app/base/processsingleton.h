#pragma once

#include <QAtomicInt>
#include <QAtomicPointer>
#include <QThread>

#include <cstdlib>

namespace ProcessSingletons {

// Every process-wide object that exists, in the order they were created:
// destroyAll() ends them newest first, so an object that used another while
// it was built (the database access reads the configuration) goes before it.
void registerDestroy(void (*destroy)());
void unregisterDestroy(void (*destroy)());
void destroyAll();

} // namespace ProcessSingletons

// Process-wide object created on first use and destroyed at process exit.
// Creation is guarded by a three-state word (0 none, 1 being created,
// 2 ready): the first caller builds the object, later callers yield until it
// is published.
template <typename T>
class ProcessSingleton
{
public:
    static T* instance()
    {
        if (s_state.loadAcquire() == Ready)
            return s_object.loadAcquire();
        if (s_state.testAndSetOrdered(None, Creating)) {
            T* object = new T();
            s_object.storeRelease(object);
            if (s_exitHook.testAndSetOrdered(0, 1))
                std::atexit(&ProcessSingleton::destroy);
            ProcessSingletons::registerDestroy(&ProcessSingleton::destroy);
            s_state.storeRelease(Ready);
            return object;
        }
        while (s_state.loadAcquire() != Ready)
            QThread::yieldCurrentThread();
        return s_object.loadAcquire();
    }

    static bool exists() { return s_state.loadAcquire() == Ready; }

    // Destroys the object (its destructor may save state). Runs at exit; tests
    // call it to simulate the end of a run. Not for use while other threads
    // may still call instance().
    static void destroy()
    {
        if (!s_state.testAndSetOrdered(Ready, Creating))
            return;
        ProcessSingletons::unregisterDestroy(&ProcessSingleton::destroy);
        T* object = s_object.fetchAndStoreOrdered(nullptr);
        delete object;
        s_state.storeRelease(None);
    }

private:
    enum { None = 0, Creating = 1, Ready = 2 };
    static inline QAtomicInt s_state{None};
    static inline QAtomicPointer<T> s_object{nullptr};
    static inline QAtomicInt s_exitHook{0};
};
