/*
 * A settings dialog that writes units, server login and language to AppConfig and, when the data
 * directory changes, moves the data with a MoveFileThread. m_state goes from Idle to Moving to
 * Finished. While Moving, the inputs are disabled and closing, done() and the accept keys are
 * refused, so the dialog outlives the move. A 100 ms timer fills the progress bar from the
 * destination's entry count. moveFinish() joins the thread, reports a failure or files left
 * behind, and closes.
 */
#include "app/settingdlg.h"
#include "ui_settingdlg.h"

#include "app/base/appconfig.h"
#include "app/datadirvalidator.h"
#include "cards/mymessagebox.h"

#include <QCloseEvent>
#include <QDebug>
#include <QFileDialog>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>

namespace {

// Files named in the box; the log has them all.
constexpr int kFilesShown = 10;

bool isPlainHttp(const QString& url)
{
    return url.trimmed().startsWith(QLatin1String("http://"), Qt::CaseInsensitive);
}

} // namespace

SettingDlg::SettingDlg(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::SettingDlg)
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowTitle(tr("Setting"));
    DataDirValidator::enablePermissionLookup();

    AppConfig* config = AppConfig::instance();
    // A true distance() means metric and a true temp() means Celsius, the same sense the setters
    // in on_buttonBox_accepted() use.
    if (config->distance())
        ui->radioMetric->setChecked(true);
    else
        ui->radioImperial->setChecked(true);
    if (config->temp())
        ui->radioCelsuis->setChecked(true);
    else
        ui->radioFahrenheight->setChecked(true);

    // The combo box is hidden, yet it is still filled and saved below, so the language is written
    // back as loaded. An empty or unknown language comes up as index 0 and is saved as "English".
    ui->label_6->hide();
    ui->comboBox->hide();

    ui->editUrl->setText(config->url());
    ui->editUserId->setText(config->userid());
    ui->editPwd->setText(config->pwd());
    // The password stays readable as typed; a plain http address sends it
    // so over the network, which the user is told, not kept from.
    connect(ui->editUrl, &QLineEdit::textChanged, this, &SettingDlg::updatePlainHttpWarning);
    // Called once so the warning matches the stored address before any edit.
    updatePlainHttpWarning();

    ui->comboBox->addItem(tr("English"));
    ui->comboBox->addItem(tr("Japanese"));
    ui->comboBox->setCurrentIndex(config->language() == QLatin1String("Japanese") ? 1 : 0);

    ui->buttonBox->button(QDialogButtonBox::Ok)->setText(tr("OK"));
    ui->buttonBox->button(QDialogButtonBox::Cancel)->setText(tr("Cancel"));
    ui->editDataDir->setText(DataDirValidator::toPlatformPath(config->dataDir()));
    ui->progressBar->hide();

    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &SettingDlg::onTimeOut);
    m_state = State::Idle;
}

SettingDlg::~SettingDlg()
{
    // Only when the program ends in the middle of a move: it is finished,
    // not abandoned half way.
    if (m_thread && m_thread->isRunning()) {
        qWarning() << "waiting for the data directory move to end";
        m_thread->wait();
    }
    delete ui;
}

void SettingDlg::updatePlainHttpWarning()
{
    ui->labelPlainHttp->setVisible(isPlainHttp(ui->editUrl->text()));
}

void SettingDlg::on_btnDataDir_clicked()
{
    const QString dir = QFileDialog::getExistingDirectory(this, tr("Browser"), ui->editDataDir->text(),
                                                          QFileDialog::ShowDirsOnly);
    if (!dir.isEmpty())
        ui->editDataDir->setText(DataDirValidator::toPlatformPath(dir));
}

void SettingDlg::on_buttonBox_accepted()
{
    // After a move has begun, a second accept does nothing.
    if (m_state != State::Idle)
        return;
    AppConfig* config = AppConfig::instance();
    config->setTemp(ui->radioCelsuis->isChecked());
    config->setDistance(ui->radioMetric->isChecked());
    config->setUrl(ui->editUrl->text());
    config->setUserid(ui->editUserId->text());
    config->setPwd(ui->editPwd->text());
    switch (ui->comboBox->currentIndex()) {
    case 0:
        config->setLanguage(QStringLiteral("English"));
        break;
    case 1:
        config->setLanguage(QStringLiteral("Japanese"));
        break;
    default:
        config->setLanguage(QString());
        break;
    }
    // Emitted before the data directory is checked, so these settings stand even if the move is
    // refused or fails.
    emit configChange();

    const QString dir = DataDirValidator::fromPlatformPath(ui->editDataDir->text());
    const QString current = config->dataDir();
    // Equal text, or two spellings of the same folder, need no move.
    if (dir == current || DataDirValidator::isSameDirectory(dir, current)) {
        close();
        return;
    }
    // If the directory is refused, the dialog stays open and Idle, so the path can be changed.
    if (!DataDirValidator::validate(this, dir, current))
        return;
    startMove(dir, current);
}

void SettingDlg::on_buttonBox_rejected()
{
    close();
}

void SettingDlg::startMove(const QString& dest, const QString& source)
{
    m_state = State::Moving;
    m_source = source;
    m_dest = dest;
    AppConfig* config = AppConfig::instance();
    // The settings just made, with the directory that still holds the data:
    // what the next start finds if this one ends before the move is done.
    if (!config->save())
        qWarning() << "the settings could not be saved before the move";

    m_newDir.setPath(dest);
    // The source's entry count at this moment becomes the bar's maximum, and the timer compares
    // the destination's count with it.
    m_maximum = QDir(source).count();
    ui->progressBar->setRange(0, m_maximum);
    ui->progressBar->setValue(0);
    ui->progressBar->show();
    ui->buttonBox->hide();
    ui->btnDataDir->setEnabled(false);
    // What is typed now would not be stored by anything.
    for (QWidget* input : {static_cast<QWidget*>(ui->widgetTemperature), static_cast<QWidget*>(ui->widgetDistance),
                           static_cast<QWidget*>(ui->editUrl), static_cast<QWidget*>(ui->editUserId),
                           static_cast<QWidget*>(ui->editPwd), static_cast<QWidget*>(ui->comboBox)})
        input->setEnabled(false);
    m_timer->start(100);

    // dataDir names the destination before setSource(), which pins the database at the source
    // until the copy is made. On failure, the thread sets dataDir back.
    config->setDataDir(dest);
    m_thread = new MoveFileThread(this);
    // Emitted from run() on the worker thread, so it arrives queued on the GUI thread, after the
    // thread's queued AppConfig update.
    connect(m_thread, &MoveFileThread::moveFinish, this, &SettingDlg::moveFinish);
    m_thread->setDest(DataDirValidator::toPlatformPath(dest));
    m_thread->setSource(DataDirValidator::toPlatformPath(source));
    m_thread->start();
}

void SettingDlg::onTimeOut()
{
    m_newDir.refresh();
    // Clamped, since the destination may hold more entries than the source had: with a maximum of
    // 12 and 15 entries found, the bar shows 12.
    ui->progressBar->setValue(qMin(int(m_newDir.count()), m_maximum));
}

void SettingDlg::moveFinish()
{
    m_state = State::Finished;
    m_timer->stop();
    // wait() joins the worker, whose run() ends right after emitting moveFinish, before failure()
    // and filesLeftBehind() are read.
    m_thread->quit();
    m_thread->wait();
    ui->progressBar->setValue(ui->progressBar->maximum());

    // A failure is reported alone; the left-behind list is shown only for a completed move.
    if (m_thread->failure() != MoveFileThread::NoFailure) {
        MyMessageBox::showMessage(this, tr("Message"), failureText(m_thread->failure(), m_dest, m_source),
                                  QMessageBox::Ok, QMessageBox::NoButton, QMessageBox::Warning);
    } else if (!m_thread->filesLeftBehind().isEmpty()) {
        MyMessageBox::showMessage(this, tr("Message"),
                                  leftBehindText(m_dest, m_source, m_thread->filesLeftBehind()), QMessageBox::Ok,
                                  QMessageBox::NoButton, QMessageBox::Warning);
    }
    close();
}

QString SettingDlg::failureText(MoveFileThread::Failure failure, const QString& dest, const QString& source)
{
    const QString to = DataDirValidator::toPlatformPath(dest);
    const QString from = DataDirValidator::toPlatformPath(source);
    switch (failure) {
    case MoveFileThread::NoFailure:
        return QString();
    case MoveFileThread::DestinationInUse:
        return tr("The data was not moved: %1 is in use by another copy of Halvien Orb Browser. "
                  "Your data stays in %2.").arg(to, from);
    case MoveFileThread::DatabaseExists:
        return tr("The data was not moved: %1 already holds a database. Your data stays in %2.").arg(to, from);
    case MoveFileThread::NoSpace:
        return tr("The data was not moved: there is not enough free space in %1. Your data stays in %2.")
            .arg(to, from);
    case MoveFileThread::SettingsNotSaved:
        return tr("The data was not moved: the settings file could not be written. Your data stays in %1.")
            .arg(from);
    case MoveFileThread::CopyFailed:
        break;
    }
    // CopyFailed shares this text with any value the switch does not return for.
    return tr("The data was not moved: it could not be copied to %1. Your data stays in %2.").arg(to, from);
}

QString SettingDlg::leftBehindText(const QString& dest, const QString& source, const QStringList& files)
{
    const QDir sourceDir(source);
    QStringList shown;
    // Paths are shown relative to the source and capped at kFilesShown, so 13 files give 10 lines
    // and an ellipsis.
    for (int i = 0; i < files.size() && i < kFilesShown; ++i)
        shown.append(DataDirValidator::toPlatformPath(sourceDir.relativeFilePath(files.at(i))));
    if (files.size() > kFilesShown)
        shown.append(QStringLiteral("…"));
    return tr("Your data is now in %1, but these files could not be moved and are still in %2:")
               .arg(DataDirValidator::toPlatformPath(dest), DataDirValidator::toPlatformPath(source))
        + QLatin1Char('\n') + shown.join(QLatin1Char('\n'));
}

void SettingDlg::keyPressEvent(QKeyEvent* event)
{
    // During a move, Escape, Return, Enter and End are swallowed so that no default button or
    // reject can fire; other keys pass on.
    if (m_state == State::Moving) {
        switch (event->key()) {
        case Qt::Key_Escape:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_End:
            event->accept();
            return;
        default:
            break;
        }
    }
    QDialog::keyPressEvent(event);
}

void SettingDlg::closeEvent(QCloseEvent* event)
{
    if (m_state == State::Moving) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void SettingDlg::done(int result)
{
    // Every way out (Escape, the window's close button, accept and reject)
    // ends here; none may leave a move without its dialog.
    if (m_state == State::Moving)
        return;
    QDialog::done(result);
}
