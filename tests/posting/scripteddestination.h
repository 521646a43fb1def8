#pragma once

#include "posting/destination.h"

#include <QList>
#include <QTimer>

// A destination that records what it is handed and answers when told to:
// at once (on the next turn of the event loop), or only on release().
class ScriptedDestination : public Destination {
    Q_OBJECT
public:
    explicit ScriptedDestination(QString name, bool holding = false)
        : m_name(std::move(name)), m_holding(holding) {}

    QString name() const override { return m_name; }
    bool takes(const Report &report) const override {
        return active && (report.kind == ReportKind::Manual || automatic);
    }
    void post(const Report &report) override {
        received << report;
        if (m_holding)
            m_held << report;
        else
            QTimer::singleShot(0, this, [this, report] { answer(report); });
    }
    void stopPosting(qint64) override { stopCalls++; }
    void shutDown() override { shutDownCalls++; }

    // Answers the oldest report it holds.
    void release() {
        if (!m_held.isEmpty())
            answer(m_held.takeFirst());
    }
    void setHolding(bool holding) { m_holding = holding; }

    QStringList texts() const {
        QStringList t;
        for (const Report &r : received)
            t << r.text;
        return t;
    }

    bool active = true;
    bool automatic = true;
    // The texts whose post fails; the others succeed.
    QStringList failing;
    int shutDownCalls = 0;
    int stopCalls = 0;
    QList<Report> received;

private:
    // A post's id is the destination's name and the text: "A/第1報".
    void answer(const Report &report) {
        PostOutcome outcome;
        outcome.ok = !failing.contains(report.text);
        if (outcome.ok)
            outcome.postId = m_name + QLatin1Char('/') + report.text;
        else
            outcome.message = QStringLiteral("refused");
        emit finished(report.sequence, outcome);
    }

    QString m_name;
    bool m_holding;
    QList<Report> m_held;
};
