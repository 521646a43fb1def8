#pragma once

#include "link/vorlanelink.h"

#include <QStringList>

#include <stdexcept>

// Stands in for the main and options windows; records what the link asks of them.
class FakeHost : public TVorlaneLinkHost {
public:
    void OutputMemo(const QString &text) override {
        if (failPanel)
            throw std::runtime_error("panel gone");
        panel << QStringLiteral("[stamp] ") + text;
    }
    void AddMemoLine(const QString &text) override { panel << text; }
    void ShowOptionsWindow() override { ++shown; }
    void CloseMainWindow() override { ++closed; }
    TVorlanePopupSet VorlanePopupSet() const override { return popup; }
    void SetVorlanePopupSet(const TVorlanePopupSet &set) override { popup = set; }
    bool VorlanePopupSelected() const override { return selected; }
    void SetVorlanePopupCondition() override { ++popupShown; }

    QStringList panel;
    int shown = 0;
    int closed = 0;
    int popupShown = 0;
    bool selected = true;
    bool failPanel = false;
    TVorlanePopupSet popup{false, false, true, 10, 7};
};
