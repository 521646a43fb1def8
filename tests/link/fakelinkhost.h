/*
 * Lets link code run without real windows: text goes into panel, window and popup requests raise
 * counters, and the popup settings live in a plain field. Tests set the public fields to steer
 * answers and read them afterwards.
 */
#pragma once

#include "link/vorlanelink.h"

#include <QStringList>

#include <stdexcept>

// Stands in for the main and options windows; records what the link asks of them.
class FakeHost : public VorlaneLinkHost {
public:
    void OutputMemo(const QString &text) override {
        // Throws before the append, so a failed output leaves panel unchanged.
        if (failPanel)
            throw std::runtime_error("panel gone");
        panel << QStringLiteral("[stamp] ") + text;
    }
    void addMemoLine(const QString &text) override { panel << text; }
    void showOptionsWindow() override { ++shown; }
    void closeMainWindow() override { ++closed; }
    VorlanePopupSet vorlanePopupSet() const override { return popup; }
    void setVorlanePopupSet(const VorlanePopupSet &set) override { popup = set; }
    bool vorlanePopupSelected() const override { return selected; }
    void SetVorlanePopupCondition() override { ++popupShown; }

    QStringList panel;
    int shown = 0;
    int closed = 0;
    int popupShown = 0;
    bool selected = true;
    bool failPanel = false;
    VorlanePopupSet popup{false, false, true, 10, 7};
};
