/*
 * Reuses the whole ECG card and changes only the type it reports, FUNC_PELINDRA.
 */
#include "cards/pelindrawidget.h"

#include "catalogue/checkfunc.h"

PelindraWidget::PelindraWidget(QWidget* parent)
    : EcgWidget(parent)
{
}

int PelindraWidget::type() const
{
    return FUNC_PELINDRA;
}
