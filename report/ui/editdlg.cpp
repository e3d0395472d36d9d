#include "report/ui/editdlg.h"
#include "ui_editdlg.h"

#include "model/userinfo.h"

#include <QPushButton>

#include <algorithm>

EditDlg::EditDlg(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::EditDlg)
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    QFont f = font();
    f.setFamily(QStringLiteral("Microsoft YaHei UI"));
    setFont(f);
    // Dates read the same in every language: year/month/day with English
    // digits and calendar.
    const QLocale english(QLocale::English);
    setLocale(english);
    ui->dateeditBirthday->setLocale(english);
    ui->dateeditBirthday->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    ui->editRemarks->setStyleSheet(QStringLiteral("background-color:white"));
    // Text only, as every other button of the program, whatever icons the
    // desktop's style would add.
    for (const auto which : {QDialogButtonBox::Ok, QDialogButtonBox::Cancel})
        ui->buttonBox->button(which)->setIcon(QIcon());
    ui->buttonBox->button(QDialogButtonBox::Ok)->setText(tr("OK"));
    ui->buttonBox->button(QDialogButtonBox::Cancel)->setText(tr("Cancel"));
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    ui->editName->setMaxLength(kNameLimit);
    setSpotMode(false);
}

EditDlg::~EditDlg()
{
    delete ui;
}

void EditDlg::setSpotMode(bool spot)
{
    m_spot = spot;
    ui->labelID->setVisible(spot);
    ui->editPatientID->setVisible(spot);
    ui->labelBirthday->setVisible(true);
    ui->dateeditBirthday->setVisible(true);
    applyLimits();
}

void EditDlg::applyLimits()
{
    // A stored name or id longer than the field's limit (a monitor's own
    // user record, an older edit) stays whole: the limit only keeps what
    // is typed from growing beyond it, it never cuts what is there.
    const int nameLimit = m_spot ? kSpotNameLimit : kNameLimit;
    const int nameLength = m_user ? m_user->name.size() : 0;
    ui->editName->setMaxLength(std::max(nameLimit, nameLength));
    const int idLength = m_user ? m_user->medicalid.size() : 0;
    ui->editPatientID->setMaxLength(m_spot ? std::max(kPatientIdLimit, idLength) : 32767);
}

void EditDlg::setToday(const QDate& today)
{
    m_today = today;
}

QDate EditDlg::today() const
{
    return m_today.isValid() ? m_today : QDate::currentDate();
}

void EditDlg::setUser(UserInfo* user)
{
    m_user = user;
    applyLimits();
    ui->dateeditBirthday->setDateRange(QDate(1900, 1, 1), today());
    if (!user)
        return;
    ui->editPatientID->setText(user->medicalid);
    ui->editName->setText(user->name);
    ui->comboxSex->setCurrentIndex(user->sex == 0 || user->sex == 1 ? user->sex : -1);
    ui->dateeditBirthday->setDate(user->birthday());
    ui->editRemarks->setPlainText(user->remarks);
}

void EditDlg::on_buttonBox_accepted()
{
    if (m_user) {
        m_user->medicalid = ui->editPatientID->text();
        m_user->name = ui->editName->text();
        // A gender code the lists do not know stays as it was unless one is
        // chosen.
        if (ui->comboxSex->currentIndex() >= 0)
            m_user->sex = ui->comboxSex->currentIndex();
        m_user->setBirthday(ui->dateeditBirthday->date());
        m_user->age = UserInfo::ageOn(m_user->birthday(), today());
        m_user->remarks = ui->editRemarks->toPlainText();
        m_user->isDefault = 0;
        emit updateUser();
    }
    accept();
}
