#pragma once

#include <QWidget>

class QToolButton;

// A stepper of two arrow buttons holding an integer position in a range.
// Every move, by the user or by SetPosition, is announced through changing()
// with the new position before it is taken; the position never leaves the range.
class TUpDown : public QWidget {
    Q_OBJECT
public:
    TUpDown(int min, int max, QWidget *parent = nullptr);

    int Position() const { return FPosition; }
    int Min() const { return FMin; }
    int Max() const { return FMax; }
    // Clamped into the range; announced even when the position stays.
    void SetPosition(int position);
    void StepUp();
    void StepDown();

signals:
    void changing(int newPosition);

private:
    int FMin;
    int FMax;
    int FPosition;
    QToolButton *FUp;
    QToolButton *FDown;
};
