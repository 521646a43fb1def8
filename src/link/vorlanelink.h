#pragma once

#include "compose/sendcondition.h"
#include "link/mmfilestringlist.h"
#include "platform/linkframe.h"

#include <QString>

#include <functional>
#include <memory>

// The window side of the link, implemented by the main window.
class VorlaneLinkHost {
public:
    virtual ~VorlaneLinkHost() = default;
    // A log-panel line with its time stamp (the options window's OutputMemo).
    virtual void OutputMemo(const QString &text) = 0;
    // A log-panel line as it is, without time stamp.
    virtual void addMemoLine(const QString &text) = 0;
    virtual void showOptionsWindow() = 0;
    virtual void closeMainWindow() = 0;
    virtual VorlanePopupSet vorlanePopupSet() const = 0;
    virtual void setVorlanePopupSet(const VorlanePopupSet &set) = 0;
    // Vorlane's set is in force and shown ("RadioButton12" is selected).
    virtual bool vorlanePopupSelected() const = 0;
    virtual void SetVorlanePopupCondition() = 0;
};

// Vorlane's popup message applied to a set: the words of WParam become the
// thresholds, each flag bit of the LParam low word that is 1 sets its flag,
// and a bit that is 0 leaves its flag as it was.
VorlanePopupSet ApplyPopupMessage(VorlanePopupSet set, quint64 wParam, qint64 lParam);

// The handlers of Vorlane's window messages. The main window owns one, feeds
// it every decoded message and calls stopAccepting when shutdown begins.
class VorlaneLink {
public:
    using Enqueue = std::function<void(const QString &line)>;

    static constexpr int InitialAreaCode = 350;

    // list: the reader of the shared list (may be null: data messages then read nothing).
    VorlaneLink(VorlaneLinkHost &host, Enqueue enqueue, std::unique_ptr<TMMFileStringList> list);

    void handleMessage(const LinkFrame &frame);
    // From now on every message is ignored: the queue and the windows are going away.
    void stopAccepting();
    // Releases the reader (the main window's destruction closes the mapping first).
    void releaseList();

    // Moves the list's new entries into the queue.
    void PopFromMMF();

    // The process-wide current area code, 350 until Vorlane sends one.
    int currentAreaCode() const { return m_areaCode; }
    int mmfCount() const { return MMF_Count; }
    bool processing() const { return FProcessing; }
    TMMFileStringList *list() const { return MMF_List.get(); }

private:
    void WMLinkShow();
    void WMLinkData();
    void WMLinkClose();
    void WMLinkArea(quint64 wParam);
    void WMLinkInit();
    void WMLinkPopup(quint64 wParam, qint64 lParam);
    void reopenListIfStale();
    void dispatch(const LinkFrame &frame);

    VorlaneLinkHost &m_host;
    Enqueue m_enqueue;
    std::unique_ptr<TMMFileStringList> MMF_List;
    qint32 MMF_Count = 0;
    bool FProcessing = false;
    int m_areaCode = InitialAreaCode;
    bool m_accepting = true;
};
