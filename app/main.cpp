/*
 * Starts the program: answers early command-line requests, builds the single-instance application,
 * and loads resources, fonts and the Japanese catalogue. It then either signals a copy that is
 * already running or opens the first window and runs the event loop. That window is SetDataDirDlg
 * on first start and MainWindow otherwise.
 */
#include "app/alreadyrunmessage.h"
#include "app/base/appconfig.h"
#include "app/base/appresources.h"
#include "app/commandline.h"
#include "app/datadirguard.h"
#include "app/qtsingleapplication.h"
#include "app/setdatadirdlg.h"
#include "app/shelldialogs.h"
#include "browser/mainwindow.h"
#include "cards/mymessagebox.h"
#include "cards/stylesheet.h"
#include "catalogue/fontsubstitutions.h"

#include <QTranslator>

#include <cstdio>

int main(int argc, char* argv[])
{
    int exitCode = 0;
    // Options answered without a GUI end here, before any application object exists.
    if (CommandLine::answerEarly(argc, argv, &exitCode))
        return exitCode;

    // Must be set before the application object exists.
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);

    QtSingleApplication app(argc, argv, true);
    app.setApplicationVersion(QString::fromLatin1(AppConfig::kAppVersion));
#ifdef HALVIEN_APP_ID
    QGuiApplication::setDesktopFileName(QStringLiteral(HALVIEN_APP_ID));
#endif
    // Unknown options are named on stderr, comma-separated, and end the start with exit code 1
    // before anything is shown.
    const QStringList unknown = CommandLine::unknownOptions(app.arguments());
    if (!unknown.isEmpty()) {
        std::fprintf(stderr, "%s: unknown option: %s (see --help)\n", qPrintable(app.applicationName()),
                     qPrintable(unknown.join(QStringLiteral(", "))));
        return 1;
    }
    halvienInitResources();
    halvienInstallFontSubstitutions();

    // The Japanese catalogue is installed on every start, whatever the
    // language setting says.
    QTranslator translator;
    if (translator.load(QStringLiteral(":/translations/jp.qm")))
        app.installTranslator(&translator);

    // A second copy shows its notice and asks the first copy to raise its window, waiting up to
    // 5000 ms. It exits with 0 whether or not the message arrived.
    if (app.isRunning()) {
        const QString title = AlreadyRunMessage::tr("Halvien Orb Browser");
        const QString text = AlreadyRunMessage::tr("Halvien Orb Browser is already running...");
        MyMessageBox::showMessage(nullptr, title, text, QMessageBox::Ok);
        app.sendMessage(QStringLiteral("raise_window"), 5000);
        return 0;
    }

    halvienApplyStyleSheet();

    AppConfig* config = AppConfig::instance();
    ShellDialogs::install();

    QWidget* window = nullptr;
    // On a normal start, a data directory that cannot be prepared ends the program with 0 and no
    // window.
    if (!config->firstStart() && !DataDirGuard::prepare(nullptr, config->dataDir()))
        return 0;
    if (config->firstStart()) {
        auto* dialog = new SetDataDirDlg;
        dialog->setModal(true);
        window = dialog;
    } else {
        window = new MainWindow;
    }
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    return app.exec();
}
