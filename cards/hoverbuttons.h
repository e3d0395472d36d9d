#pragma once

#include <QObject>
#include <QPointer>

class CheckItemBase;
class QAbstractButton;
class QWidget;

// The delete and review buttons of a card: hidden until the mouse is over
// the card. The review button shows only while the card can be reviewed.
// Installed as an event filter on the card, which owns it.
class HoverButtons : public QObject
{
    Q_OBJECT

public:
    static constexpr int kButtonSize = 32;

    // review may be null for cards that cannot open a report.
    HoverButtons(QWidget* card, const CheckItemBase* item, QAbstractButton* deleteButton,
                 QAbstractButton* reviewButton = nullptr);

    // Makes a placeholder button keep its place in the layout while showing
    // nothing and taking no clicks.
    static void makeSpacer(QAbstractButton* button);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setUp(QAbstractButton* button, const QString& icon, const QString& toolTip);
    void showButtons();
    void hideButtons();

    QWidget* m_card;
    const CheckItemBase* m_item;
    QPointer<QAbstractButton> m_delete;
    QPointer<QAbstractButton> m_review;
};
