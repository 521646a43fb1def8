#pragma once

#include <QWidget>

class QToolButton;

// A stepper of two arrow buttons holding an integer position in a range.
// Every move, by the user or by setPosition, is announced through changing()
// with the new position before it is taken; the position never leaves the range.
class UpDown : public QWidget {
    Q_OBJECT
public:
    UpDown(int min, int max, QWidget *parent = nullptr);

    int position() const { return m_position; }
    int minimum() const { return m_min; }
    int maximum() const { return m_max; }
    // Clamped into the range; announced even when the position stays.
    void setPosition(int position);
    void stepUp();
    void stepDown();

signals:
    void changing(int newPosition);

private:
    int m_min;
    int m_max;
    int m_position;
    QToolButton *m_upButton;
    QToolButton *m_downButton;
};
