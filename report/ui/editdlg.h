#pragma once

#include <QDate>
#include <QDialog>

namespace Ui {
class EditDlg;
}

class UserInfo;

// Edits the patient information a report prints: patient id (spot checks
// only), name, gender, date of birth and remarks. Works on the viewer's
// record in place and signals the viewer, which stores it.
class EditDlg : public QDialog
{
    Q_OBJECT

public:
    // Name and patient id limits of the monitor's own user records.
    static constexpr int kNameLimit = 12;
    static constexpr int kSpotNameLimit = 19;
    static constexpr int kPatientIdLimit = 18;

    explicit EditDlg(QWidget* parent = nullptr);
    ~EditDlg() override;

    // Spot checks carry a patient id; the other reports do not show it.
    void setSpotMode(bool spot);
    // Keeps the record (not owned) and fills the fields from it.
    void setUser(UserInfo* user);
    UserInfo* user() const { return m_user; }

    // The day ages are counted to and the latest date of birth; today
    // unless set.
    void setToday(const QDate& today);
    QDate today() const;

signals:
    void updateUser();

public slots:
    void on_buttonBox_accepted();

private:
    void applyLimits();

    Ui::EditDlg* ui;
    UserInfo* m_user = nullptr;
    bool m_spot = false;
    QDate m_today;
};
