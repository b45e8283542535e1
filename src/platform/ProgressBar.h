#pragma once

#include "ProgressDisplay.h"

#include <QProgressBar>

// A progress bar that shows a text of its own and takes real values; values above 100 show as
// a full bar, values below 0 as an empty one.
class ProgressBar : public QProgressBar, public ProgressDisplay {
    Q_OBJECT
public:
    explicit ProgressBar(QWidget* parent = nullptr);

    void setValue(double value) override;
    double realValue() const override { return m_value; }

    void setText(const QString& text) override;
    QString text() const override { return m_text; }

private:
    double m_value = 0;
    QString m_text;
};
