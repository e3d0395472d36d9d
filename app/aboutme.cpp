/*
 * Builds the about dialog from its generated form, shows the logo, the product link and the
 * shortened version, and passes a clicked link to the desktop's URL handler, logging when nothing
 * opens it.
 */
#include "app/aboutme.h"
#include "ui_aboutme.h"

#include "app/base/appconfig.h"
#include "catalogue/resourceicon.h"

#include <QDebug>
#include <QDesktopServices>
#include <QUrl>

Aboutme::Aboutme(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::Aboutme)
{
    ui->setupUi(this);
    // Clears only the context-help button flag and keeps the other window flags the dialog already
    // has.
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setStyleSheet(QStringLiteral("QDialog{background-color:white}"));

    ui->labelLogo->setPixmap(ResourceIcon::pixmapFor(this, QStringLiteral(":/tarvoLogo")));
    const QString url = productUrl();
    // The escaped URL fills both %1 places, as the link target and as the visible text.
    ui->labelURL->setText(QStringLiteral("<a href=\"%1\">%1</a>").arg(url.toHtmlEscaped()));
    ui->labelVersion->setText(tr("Halvien Orb Browser v") + shownVersion(QString::fromLatin1(AppConfig::kAppVersion)));
    connect(ui->labelURL, &QLabel::linkActivated, this, &Aboutme::openUrl);
}

Aboutme::~Aboutme()
{
    delete ui;
}

QString Aboutme::productUrl()
{
    return QStringLiteral("https://www.halvien.example/orb");
}

QString Aboutme::shownVersion(const QString& version)
{
    const int dot = version.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? version : version.left(dot);
}

void Aboutme::openUrl(QString url)
{
    if (!QDesktopServices::openUrl(QUrl(url)))
        qWarning().noquote() << "no program opened" << url;
}
