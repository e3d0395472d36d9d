#pragma once

#include "model/userinfo.h"

#include <QDialog>

class EditDlg;
class ReportSnapshot;
class QPushButton;
class QScrollArea;
class QWidget;
struct DevDateTime;

// What the two report viewers share: the zoom of their canvas, the save
// dialogs and the folder saved to last, the patient editor and the storing
// of its result, the messages of failed exports, and the Share hook.
//
// A viewer keeps its own copy of the measurement: the list behind it may be
// filled anew while it is open (a download ends), which frees the cards and
// their records.
class ReportViewerBase : public QDialog
{
    Q_OBJECT

public:
    static constexpr double kInitialZoom = 5.0;
    static constexpr double kMinZoom = 3.0;
    static constexpr double kMaxZoom = 7.0;
    static constexpr double kZoomStep = 0.5;

    explicit ReportViewerBase(QWidget* parent = nullptr);
    ~ReportViewerBase() override;

    // Pixels per millimetre of the canvas.
    double zoom() const { return m_zoom; }
    static double zoomedIn(double zoom);
    static double zoomedOut(double zoom);

    // The measurement's patient as the viewer shows and stores it.
    const UserInfo& user() const { return m_user; }
    const QString& deviceSn() const { return m_deviceSn; }
    // The measurement's date-time; null before setData.
    virtual const DevDateTime* recordTime() const = 0;
    // The measurement type (CHECKFUNC).
    virtual int checkType() const = 0;

    EditDlg* editDialog() const { return m_editDlg; }

signals:
    // The patient information was edited and stored.
    void updateUser();
    // The user asked to share the measurement. The upload connects here;
    // until something does, the Share button is not offered.
    void shareRequested();

public slots:
    void on_btnZoomIn_clicked();
    void on_btnZoomOut_clicked();
    void on_btnEdit_clicked();
    void on_btnShare_clicked();
    void onUpdateUser();

protected:
    // Called by the subclass once its form is set up.
    void initViewer(QScrollArea* area, QPushButton* shareButton);
    virtual void applyZoom(double zoom) = 0;
    virtual QWidget* canvas() const = 0;

    // The save dialog, opened in the folder saved to last with the proposed
    // name. Empty when the user cancels; otherwise the chosen folder becomes
    // the one saved to last.
    QString askSavePath(const QString& title, const QString& name, const QString& filter);
    // A failure the user must know about, under the title "Message".
    void tellUser(const QString& text);
    // Asks for the file (title as the viewer's other save dialogs) and
    // writes the report there as EDF+; a failure is told, never a file
    // that is not whole.
    void exportEdf(const ReportSnapshot& report, const QString& title);

    void showEvent(QShowEvent* event) override;

    UserInfo m_user;
    QString m_deviceSn;

private:
    double m_zoom = kInitialZoom;
    EditDlg* m_editDlg = nullptr;
    QPushButton* m_shareButton = nullptr;
};
