#pragma once

#include "cards/ecgwidget.h"

// Card of a Pelindra recorder's ECG: the ECG card, reading its wave from the
// Pelindra folder.
class PelindraWidget : public EcgWidget
{
    Q_OBJECT

public:
    explicit PelindraWidget(QWidget* parent = nullptr);

    int type() const override;
};
