#pragma once

#include "app/movefilethread.h"

#include <QDialog>
#include <QDir>
#include <QStringList>

namespace Ui {
class SettingDlg;
}

class QTimer;

// The user's settings: units, the cloud account and the data directory.
// OK stores them and tells the main window (configChange()); a changed data
// directory is then moved there, with a progress bar, and the dialog cannot
// be closed until the move has ended.
class SettingDlg : public QDialog
{
    Q_OBJECT

public:
    explicit SettingDlg(QWidget* parent = nullptr);
    ~SettingDlg() override;

    // A relocation runs.
    bool moving() const { return m_state == State::Moving; }

    // What the user is told after a move that failed or left files behind.
    static QString failureText(MoveFileThread::Failure failure, const QString& dest, const QString& source);
    static QString leftBehindText(const QString& dest, const QString& source, const QStringList& files);

signals:
    void configChange();

private slots:
    void on_buttonBox_accepted();
    void on_btnDataDir_clicked();
    void on_buttonBox_rejected();
    void moveFinish();
    void onTimeOut();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;

private:
    enum class State { Idle, Moving, Finished };

    void startMove(const QString& dest, const QString& source);
    void updatePlainHttpWarning();

    Ui::SettingDlg* ui;
    State m_state = State::Idle;
    QDir m_newDir;      // the new data directory, counted for the progress
    int m_maximum = 0;  // entries of the old directory
    QTimer* m_timer = nullptr;
    MoveFileThread* m_thread = nullptr;
    QString m_source;
    QString m_dest;
};
