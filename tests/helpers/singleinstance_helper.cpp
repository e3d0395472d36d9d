// Started by tst_singleinstance as separate processes of the same program:
//   primary    - holds the instance, prints READY, then prints each message
//   secondary  - prints RUNNING or ALONE, and SENT:1/SENT:0 after sending
//   id         - prints the application id
//   lockpath   - prints where the instance lock lies
#include "app/qtsingleapplication.h"

#include <QTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QtSingleApplication app(argc, argv, true);
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();

    if (mode == QLatin1String("id")) {
        std::printf("%s\n", qPrintable(app.id()));
        return 0;
    }
    if (mode == QLatin1String("lockpath")) {
        std::printf("%s\n", qPrintable(app.lockPath()));
        return 0;
    }
    if (mode == QLatin1String("secondary")) {
        std::printf("%s\n", app.isRunning() ? "RUNNING" : "ALONE");
        if (app.isRunning())
            std::printf("SENT:%d\n", app.sendMessage(QStringLiteral("raise_window"), 5000) ? 1 : 0);
        std::fflush(stdout);
        return 0;
    }
    if (app.isRunning()) {
        std::printf("ALREADY\n");
        return 2;
    }
    QObject::connect(&app, &QtSingleApplication::messageReceived, &app, [&app](const QString& m) {
        std::printf("GOT:%s\n", qPrintable(m));
        std::fflush(stdout);
        app.quit();
    });
    QTimer::singleShot(20000, &app, &QCoreApplication::quit);
    std::printf("READY\n");
    std::fflush(stdout);
    return app.exec();
}
