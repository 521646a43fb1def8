/*
 * Steps an integer with two small stacked arrow buttons. Buttons and callers alike change the
 * position through setPosition(), which clamps, announces and then stores, so a directly connected
 * slot of changing() that calls position() still reads the old value.
 */
#include "options/updown.h"

#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

QToolButton *arrowButton(Qt::ArrowType arrow, const QString &name, QWidget *parent) {
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setArrowType(arrow);
    // Holding an arrow down repeats clicked, so the position keeps stepping.
    button->setAutoRepeat(true);
    button->setFixedSize(18, 11);
    return button;
}

} // namespace

UpDown::UpDown(int min, int max, QWidget *parent)
    : QWidget(parent), m_min(min), m_max(max), m_position(min) {
    m_upButton = arrowButton(Qt::UpArrow, QStringLiteral("Up"), this);
    m_downButton = arrowButton(Qt::DownArrow, QStringLiteral("Down"), this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_upButton);
    layout->addWidget(m_downButton);
    connect(m_upButton, &QToolButton::clicked, this, &UpDown::stepUp);
    connect(m_downButton, &QToolButton::clicked, this, &UpDown::stepDown);
}

void UpDown::setPosition(int position) {
    const int next = std::clamp(position, m_min, m_max);
    emit changing(next);
    m_position = next;
}

void UpDown::stepUp() {
    // Tested here because setPosition() would announce the unchanged position at the limit.
    if (m_position < m_max)
        setPosition(m_position + 1);
}

void UpDown::stepDown() {
    if (m_position > m_min)
        setPosition(m_position - 1);
}
