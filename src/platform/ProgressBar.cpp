/*
 * Keeps the real value and text while the Qt bar beneath shows an integer percent.
 */
#include "ProgressBar.h"

#include <QtMath>

#include <cmath>

ProgressBar::ProgressBar(QWidget* parent) : QProgressBar(parent) {
    setRange(0, 100);
    setTextVisible(true);
    setAlignment(Qt::AlignCenter);
}

void ProgressBar::setValue(double value) {
    m_value = value;
    // NaN or infinity shows empty; 150.6 shows 100, and 42.5 rounds half away from zero to 43.
    const double shown = std::isfinite(value) ? qBound(0.0, value, 100.0) : 0.0;
    QProgressBar::setValue(static_cast<int>(std::lround(shown)));
}

void ProgressBar::setText(const QString& text) {
    m_text = text;
    // Screen readers read the text ("Processing: ...") as the bar's description.
    setAccessibleDescription(text);
    update();
}
