#include "options/updown.h"

#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

QToolButton *arrowButton(Qt::ArrowType arrow, const QString &name, QWidget *parent) {
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setArrowType(arrow);
    button->setAutoRepeat(true);
    button->setFixedSize(18, 11);
    return button;
}

} // namespace

TUpDown::TUpDown(int min, int max, QWidget *parent)
    : QWidget(parent), FMin(min), FMax(max), FPosition(min) {
    FUp = arrowButton(Qt::UpArrow, QStringLiteral("Up"), this);
    FDown = arrowButton(Qt::DownArrow, QStringLiteral("Down"), this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(FUp);
    layout->addWidget(FDown);
    connect(FUp, &QToolButton::clicked, this, &TUpDown::StepUp);
    connect(FDown, &QToolButton::clicked, this, &TUpDown::StepDown);
}

void TUpDown::SetPosition(int position) {
    const int next = std::clamp(position, FMin, FMax);
    emit changing(next);
    FPosition = next;
}

void TUpDown::StepUp() {
    if (FPosition < FMax)
        SetPosition(FPosition + 1);
}

void TUpDown::StepDown() {
    if (FPosition > FMin)
        SetPosition(FPosition - 1);
}
