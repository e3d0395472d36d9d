/*
 * Tests the About dialog: its fixed title, font, style and labels, how the version is cut short,
 * the link passed to the desktop URL handler, the painted white background and logo, the Japanese
 * translation, and one screenshot per language. Each test builds its own Aboutme. A test that
 * installs a translator or style sheet removes it again before it ends.
 */
#include "testmain.h"

#include "app/aboutme.h"
#include "app/base/appconfig.h"
#include "cards/stylesheet.h"
#include "catalogue/resourceicon.h"

#include <QDesktopServices>
#include <QLabel>
#include <QTranslator>
#include <QUrl>

namespace {

// Stands in for the desktop's browser.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    // QDesktopServices::setUrlHandler calls the handler by slot name, so open must stay a slot
    // named exactly "open".
    QList<QUrl> opened;

public slots:
    void open(const QUrl& url) { opened.append(url); }
};

// The folder sits under the build directory and is created again on every call if it is missing.
QString screenshotDir()
{
    const QString dir = QStringLiteral(HALVIEN_BUILD_DIR "/screenshots");
    QDir().mkpath(dir);
    return dir;
}

} // namespace

class TestAboutme : public QObject
{
    Q_OBJECT

private slots:
    void form()
    {
        Aboutme about;
        QCOMPARE(about.windowTitle(), QString("About"));
        QCOMPARE(about.font().family(), QString("Microsoft YaHei UI"));
        QCOMPARE(about.styleSheet(), QString("QDialog{background-color:white}"));
        QVERIFY(!(about.windowFlags() & Qt::WindowContextHelpButtonHint));
        // The version of the build, as CMake's project() has it, cut at its
        // last dot.
        QCOMPARE(QString(HALVIEN_APP_VERSION), QString("1.2.8.0"));
        QCOMPARE(about.findChild<QLabel*>("labelVersion")->text(), QString("Halvien Orb Browser v1.2.8"));
        auto* link = about.findChild<QLabel*>("labelURL");
        QCOMPARE(link->textFormat(), Qt::RichText);
        QCOMPARE(link->text(),
                 QString("<a href=\"%1\">%1</a>").arg(Aboutme::productUrl()));
        // With openExternalLinks off, a click only emits linkActivated, and the dialog must open
        // the link itself.
        QVERIFY(!link->openExternalLinks()); // through openUrl()
        const QPixmap logo = about.findChild<QLabel*>("labelLogo")->pixmap(Qt::ReturnByValue);
        QVERIFY(!logo.isNull());
        // Dividing by devicePixelRatio compares sizes in device-independent pixels, so a high-DPI
        // pixmap still matches the resource's natural size.
        QCOMPARE(logo.size() / logo.devicePixelRatio(), ResourceIcon::naturalSize(":/tarvoLogo"));
    }

    void versionCutAtItsLastDot_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("shown");
        // Each row drops everything after the last dot: "2.0" gives "2", a version with no dot
        // stays as it is, and an empty version stays empty.
        QTest::newRow("four parts") << "1.2.8.0" << "1.2.8";
        QTest::newRow("two-digit parts") << "1.10.2.15" << "1.10.2";
        QTest::newRow("two parts") << "2.0" << "2";
        QTest::newRow("no dot") << "3" << "3";
        QTest::newRow("empty") << "" << "";
    }

    void versionCutAtItsLastDot()
    {
        QFETCH(QString, version);
        QFETCH(QString, shown);
        QCOMPARE(Aboutme::shownVersion(version), shown);
    }

    void linkOpensInTheDesktopsBrowser()
    {
        UrlCatcher catcher;
        QDesktopServices::setUrlHandler("https", &catcher, "open");
        Aboutme about;
        auto* link = about.findChild<QLabel*>("labelURL");
        // Emitting the signal directly stands in for a user's click. The handler is unset before
        // the comparison, so a failure cannot leave it registered for later tests.
        emit link->linkActivated(Aboutme::productUrl());
        QDesktopServices::unsetUrlHandler("https");
        QCOMPARE(catcher.opened, QList<QUrl>{QUrl(Aboutme::productUrl())});
    }

    void paintsTheLogoOnWhite()
    {
        Aboutme about;
        about.resize(400, 230);
        QImage image(about.size(), QImage::Format_ARGB32);
        // The image starts black, so any pixel the dialog does not paint stays black, and a white
        // corner proves that the background was painted.
        image.fill(Qt::black);
        about.render(&image);
        QCOMPARE(image.pixelColor(3, 3), QColor(Qt::white));
        // The logo's blue square lies on the upper half, centred.
        int blue = 0;
        for (int y = 0; y < image.height() / 2; ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // A pixel counts when each channel is within 12 of the logo's blue. More than 1000
                // such pixels in the upper half are required.
                blue += (qAbs(c.red() - 0x2F) < 12 && qAbs(c.green() - 0x7F) < 12 && qAbs(c.blue() - 0xC1) < 12);
            }
        }
        QVERIFY2(blue > 1000, qPrintable(QString::number(blue)));
    }

    void japanese()
    {
        QTranslator translator;
        QVERIFY(translator.load(":/translations/jp.qm"));
        // The translator must be installed before construction, because the dialog reads its texts
        // when it is built. It is removed before the comparisons, so a failure does not leave
        // Japanese active for later tests.
        QCoreApplication::installTranslator(&translator);
        Aboutme about;
        const QString title = about.windowTitle();
        const QString version = about.findChild<QLabel*>("labelVersion")->text();
        QCoreApplication::removeTranslator(&translator);
        QCOMPARE(title, QString::fromUtf8("バージョン情報"));
        QCOMPARE(version, QString::fromUtf8("Halvien Orb Browser バージョン 1.2.8"));
    }

    void screenshots_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << "en";
        QTest::newRow("Japanese") << "jp";
    }

    // docs/screenshots/about-*.png come from here (build/screenshots).
    void screenshots()
    {
        QFETCH(QString, language);
        QTranslator translator;
        if (language == "jp") {
            QVERIFY(translator.load(":/translations/jp.qm"));
            QCoreApplication::installTranslator(&translator);
        }
        QVERIFY(halvienApplyStyleSheet());
        {
            Aboutme about;
            about.show();
            QVERIFY(QTest::qWaitForWindowExposed(&about));
            QVERIFY(about.grab().save(screenshotDir() + "/about-" + language + ".png"));
        }
        qApp->setStyleSheet(QString());
        QCoreApplication::removeTranslator(&translator);
    }
};

HALVIEN_TEST_MAIN(TestAboutme)
#include "tst_aboutme.moc"
