/*
 * Shows a card's delete and review buttons only while the mouse is over the card. The object is
 * both the card's child and its event filter, so Enter shows the buttons and Leave hides them. The
 * buttons start hidden, with a fixed 32-pixel size, an icon, a tooltip and a flat style; a
 * placeholder button can instead be made to keep its room in the layout.
 */
#include "cards/hoverbuttons.h"

#include "cards/checkitembase.h"
#include "catalogue/resourceicon.h"

#include <QAbstractButton>
#include <QEvent>
#include <QWidget>

HoverButtons::HoverButtons(QWidget* card, const CheckItemBase* item, QAbstractButton* deleteButton,
                           QAbstractButton* reviewButton)
    : QObject(card)
    , m_card(card)
    , m_item(item)
    , m_delete(deleteButton)
    , m_review(reviewButton)
{
    setUp(m_delete, QStringLiteral(":/remove1"), tr("Delete"));
    setUp(m_review, QStringLiteral(":/review1"), tr("Review"));
    hideButtons();
    card->installEventFilter(this);
}

void HoverButtons::setUp(QAbstractButton* button, const QString& icon, const QString& toolTip)
{
    if (!button)
        return;
    const QSize size(kButtonSize, kButtonSize);
    button->resize(size);
    button->setFixedSize(size);
    button->setIconSize(size);
    button->setIcon(ResourceIcon::icon(icon));
    button->setToolTip(toolTip);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::NoFocus);
    // The application's button frame and padding would squeeze the icon; the
    // icon draws its own round frame.
    button->setStyleSheet(QStringLiteral(
        "QPushButton { border: none; background: transparent; padding: 0px; min-height: 0px; }"
        "QPushButton:hover { background: rgba(49, 126, 200, 28); border-radius: 16px; }"
        "QPushButton:pressed { background: rgba(49, 126, 200, 60); border-radius: 16px; }"));
}

void HoverButtons::makeSpacer(QAbstractButton* button)
{
    if (!button)
        return;
    button->setFixedSize(kButtonSize, kButtonSize);
    button->setEnabled(false);
    button->setFocusPolicy(Qt::NoFocus);
    button->setText(QString());
    button->setIcon(QIcon());
    button->setStyleSheet(
        QStringLiteral("QPushButton { border: none; background: transparent; padding: 0px; min-height: 0px; }"));
}

void HoverButtons::showButtons()
{
    // The QPointers turn null if a button is destroyed, so these checks skip it.
    if (m_delete)
        m_delete->show();
    if (m_review)
        m_review->setVisible(m_item && m_item->canReview());
}

void HoverButtons::hideButtons()
{
    if (m_delete)
        m_delete->hide();
    if (m_review)
        m_review->hide();
}

bool HoverButtons::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_card) {
        if (event->type() == QEvent::Enter)
            showButtons();
        else if (event->type() == QEvent::Leave)
            hideButtons();
    }
    // The event is never consumed, so the card still receives its Enter and Leave.
    return QObject::eventFilter(watched, event);
}
