#pragma once

#include "app/base/appresources.h"
#include "app/base/singletons.h"

// A test gets the application object of the highest layer it links: widgets
// for the interface, Gui for the model and what builds on it, and Core for
// the base alone. Qt's targets define these when they are linked.
#if defined(QT_WIDGETS_LIB)
#include "cards/stylesheet.h"
#include "catalogue/fontsubstitutions.h"
#include <QApplication>
#define HALVIEN_TEST_APPLICATION QApplication
#define HALVIEN_TEST_FONTS() halvienInstallFontSubstitutions()
#elif defined(QT_GUI_LIB)
#include "catalogue/fontsubstitutions.h"
#include <QGuiApplication>
#define HALVIEN_TEST_APPLICATION QGuiApplication
#define HALVIEN_TEST_FONTS() halvienInstallFontSubstitutions()
#else
#include <QCoreApplication>
#define HALVIEN_TEST_APPLICATION QCoreApplication
#define HALVIEN_TEST_FONTS() ((void)0)
#endif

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
        HALVIEN_TEST_APPLICATION app(argc, argv);                            \
        app.setAttribute(Qt::AA_Use96Dpi, true);                             \
        halvienInitResources();                                              \
        HALVIEN_TEST_FONTS();                                                \
        QTEST_SET_MAIN_SOURCE_PATH                                           \
        TestObject tc;                                                       \
        const int rc = QTest::qExec(&tc, argc, argv);                        \
        halvienDestroySingletons();                                          \
        return rc;                                                           \
    }
