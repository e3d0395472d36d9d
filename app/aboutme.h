#pragma once

#include <QDialog>
#include <QString>

namespace Ui {
class Aboutme;
}

// The about box: the logo, the program's version and the product's web site.
class Aboutme : public QDialog
{
    Q_OBJECT

public:
    explicit Aboutme(QWidget* parent = nullptr);
    ~Aboutme() override;

    // The web site the link leads to.
    static QString productUrl();
    // The version as shown: the build's version without its last part
    // (1.2.8.0 is shown as 1.2.8).
    static QString shownVersion(const QString& version);

public slots:
    void openUrl(QString url);

private:
    Ui::Aboutme* ui;
};
