#pragma once

#include "app/appresources.h"
#include "app/singletons.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace halvientest {

// Points HOME, the XDG folders and the working directory at a fresh
// temporary folder, so a test never touches the real user's files.
class TestEnvironment
{
public:
    TestEnvironment();
    ~TestEnvironment();

    QString home() const { return m_home.path(); }
    // The application data folder the program uses under this HOME.
    static QString appDataDir();

private:
    QTemporaryDir m_home;
    QString m_oldCwd;
};

TestEnvironment* environment();

} // namespace halvientest

// Use instead of QTEST_MAIN.
#define HALVIEN_TEST_MAIN(TestObject)                                        \
    int main(int argc, char** argv)                                          \
    {                                                                        \
        halvientest::TestEnvironment env;                                    \
        QApplication app(argc, argv);                                        \
        app.setAttribute(Qt::AA_Use96Dpi, true);                             \
        halvienInitResources();                                              \
        halvienInstallFontSubstitutions();                                   \
        QTEST_SET_MAIN_SOURCE_PATH                                           \
        TestObject tc;                                                       \
        const int rc = QTest::qExec(&tc, argc, argv);                        \
        halvienDestroySingletons();                                          \
        return rc;                                                           \
    }
