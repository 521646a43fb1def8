#pragma once

#include "link/mmfilestringlist.h"
#include "platform/linkframe.h"

#include <QString>

#include <functional>
#include <memory>

// Vorlane's set of send conditions, held by the options window. Thresholds
// are stepper positions: half of the value is the magnitude or intensity.
struct TVorlanePopupSet {
    bool VorlaneKeiho = false;
    bool VorlaneMagEnabled = false;
    bool VorlaneShindoEnabled = false;
    int VorlaneMag = 0;
    int VorlaneShindo = 0;

    friend bool operator==(const TVorlanePopupSet &, const TVorlanePopupSet &) = default;
};

// The window side of the link, implemented by the main window.
class TVorlaneLinkHost {
public:
    virtual ~TVorlaneLinkHost() = default;
    // A log-panel line with its time stamp (the options window's OutputMemo).
    virtual void OutputMemo(const QString &text) = 0;
    // A log-panel line as it is, without time stamp (Memo1).
    virtual void AddMemoLine(const QString &text) = 0;
    virtual void ShowOptionsWindow() = 0;
    virtual void CloseMainWindow() = 0;
    virtual TVorlanePopupSet VorlanePopupSet() const = 0;
    virtual void SetVorlanePopupSet(const TVorlanePopupSet &set) = 0;
    // RadioButton12: Vorlane's set is in force and shown.
    virtual bool VorlanePopupSelected() const = 0;
    virtual void SetVorlanePopupCondition() = 0;
};

// Vorlane's popup message applied to a set: the words of WParam become the
// thresholds, each flag bit of the LParam low word that is 1 sets its flag,
// and a bit that is 0 leaves its flag as it was.
TVorlanePopupSet ApplyPopupMessage(TVorlanePopupSet set, quint64 wParam, qint64 lParam);

// The handlers of Vorlane's window messages. The main window owns one, feeds
// it every decoded message and calls StopAccepting when shutdown begins.
class TVorlaneLink {
public:
    using Enqueue = std::function<void(const QString &line)>;

    static constexpr int InitialAreaCode = 350;

    // list: the reader of the shared list (may be null: data messages then read nothing).
    TVorlaneLink(TVorlaneLinkHost &host, Enqueue enqueue, std::unique_ptr<TMMFileStringList> list);

    void HandleMessage(const LinkFrame &frame);
    // From now on every message is ignored: the queue and the windows are going away.
    void StopAccepting();
    // Releases the reader (the main window's destruction closes the mapping first).
    void ReleaseList();

    // Moves the list's new entries into the queue.
    void PopFromMMF();

    // The process-wide current area code, 350 until Vorlane sends one.
    int CurrentAreaCode() const { return FAreaCode; }
    int MMFCount() const { return MMF_Count; }
    bool Processing() const { return FProcessing; }
    TMMFileStringList *List() const { return MMF_List.get(); }

private:
    void WMLinkShow();
    void WMLinkData();
    void WMLinkClose();
    void WMLinkArea(quint64 wParam);
    void WMLinkInit();
    void WMLinkPopup(quint64 wParam, qint64 lParam);
    void reopenListIfStale();
    void dispatch(const LinkFrame &frame);

    TVorlaneLinkHost &FHost;
    Enqueue FEnqueue;
    std::unique_ptr<TMMFileStringList> MMF_List;
    qint32 MMF_Count = 0;
    bool FProcessing = false;
    int FAreaCode = InitialAreaCode;
    bool FAccepting = true;
};
