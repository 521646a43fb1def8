#pragma once

#include <QQueue>
#include <QString>

// First-in first-out queue of Vorlane's record lines, without a size limit.
// Filled by the main window's data handler, drained by the dispatch tick.
class RecordQueue {
public:
    void add(const QString &line) { m_lines.enqueue(line); }
    QString take() { return m_lines.dequeue(); }
    qsizetype count() const { return m_lines.size(); }
    bool isEmpty() const { return m_lines.isEmpty(); }

private:
    QQueue<QString> m_lines;
};
