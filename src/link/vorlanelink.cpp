#include "link/vorlanelink.h"

#include "common/error.h"
#include "common/logfile.h"
#include "link/linkmessages.h"

namespace {

const QString InfoPlace = QStringLiteral("From Vorlane");

void info(const QString &message) {
    WriteInfoLog(InfoPlace, message);
}

QString handlerPlace(quint64 message) {
    return QStringLiteral("TMainForm.") + LinkHandlerName(message);
}

} // namespace

TVorlanePopupSet ApplyPopupMessage(TVorlanePopupSet set, quint64 wParam, qint64 lParam) {
    const quint16 flags = quint16(quint64(lParam) & 0xFFFF);
    set.VorlaneKeiho = set.VorlaneKeiho || (flags & PopupKeihoBit);
    set.VorlaneMagEnabled = set.VorlaneMagEnabled || (flags & PopupMagEnabledBit);
    set.VorlaneShindoEnabled = set.VorlaneShindoEnabled || (flags & PopupShindoEnabledBit);
    set.VorlaneMag = int(wParam & 0xFFFF);
    set.VorlaneShindo = int((wParam >> 16) & 0xFFFF);
    return set;
}

TVorlaneLink::TVorlaneLink(TVorlaneLinkHost &host, Enqueue enqueue,
                           std::unique_ptr<TMMFileStringList> list)
    : FHost(host), FEnqueue(std::move(enqueue)), MMF_List(std::move(list)) {}

void TVorlaneLink::StopAccepting() {
    FAccepting = false;
}

void TVorlaneLink::ReleaseList() {
    MMF_List.reset();
}

void TVorlaneLink::HandleMessage(const LinkFrame &frame) {
    if (!FAccepting)
        return;
    // Steps that may fail without a word are guarded inside the handlers;
    // whatever else fails is logged here and never reaches the event loop.
    try {
        dispatch(frame);
    } catch (const std::exception &e) {
        WriteErrorLogQuietly(handlerPlace(frame.message), ExceptionMessage(e));
    } catch (...) {
        WriteErrorLogQuietly(handlerPlace(frame.message), QStringLiteral("unknown failure"));
    }
}

void TVorlaneLink::dispatch(const LinkFrame &frame) {
    switch (frame.message) {
    case WM_LINK_SHOW:
        WMLinkShow();
        break;
    case WM_LINK_DATA:
        WMLinkData();
        break;
    case WM_LINK_CLOSE:
        WMLinkClose();
        break;
    case WM_LINK_AREA:
        WMLinkArea(frame.wParam);
        break;
    case WM_LINK_INIT:
        WMLinkInit();
        break;
    case WM_LINK_POPUP:
        WMLinkPopup(frame.wParam, frame.lParam);
        break;
    default:
        break; // WM_USER + 0x42 and every other number: no handler
    }
}

void TVorlaneLink::WMLinkShow() {
    FHost.OutputMemo(QStringLiteral("Show"));
    FHost.ShowOptionsWindow();
    info(QStringLiteral("Show"));
}

void TVorlaneLink::WMLinkData() {
    FHost.OutputMemo(QStringLiteral("Received"));
    info(QStringLiteral("Data Received"));
    if (FProcessing)
        return;
    FProcessing = true;
    try {
        reopenListIfStale();
        PopFromMMF();
    } catch (...) {
        // Swallowed by design: PopFromMMF logs its own failures.
    }
    FProcessing = false;
}

void TVorlaneLink::WMLinkClose() {
    FHost.OutputMemo(QStringLiteral("Close"));
    info(QStringLiteral("Close"));
    FHost.CloseMainWindow();
}

void TVorlaneLink::WMLinkArea(quint64 wParam) {
    const qint32 code = qint32(quint32(wParam)); // the area code is a signed 32-bit WParam
    if (code < 0 || code > 999)
        return;
    FAreaCode = code;
    try {
        FHost.OutputMemo(QStringLiteral("AreaCode: ") + QString::number(code));
        info(QStringLiteral("AreaCode Received"));
    } catch (...) {
        // Swallowed by design: the code is set, the report of it is optional.
    }
}

void TVorlaneLink::WMLinkInit() {
    FHost.OutputMemo(QStringLiteral("Init"));
    info(QStringLiteral("Fat Initialized"));
    try {
        reopenListIfStale();
        if (MMF_List)
            MMF_List->Init();
        MMF_Count = 0;
    } catch (...) {
        // Swallowed by design.
    }
}

void TVorlaneLink::WMLinkPopup(quint64 wParam, qint64 lParam) {
    FHost.AddMemoLine(QStringLiteral("Popup Conditions Received"));
    FHost.SetVorlanePopupSet(ApplyPopupMessage(FHost.VorlanePopupSet(), wParam, lParam));
    if (FHost.VorlanePopupSelected())
        FHost.SetVorlanePopupCondition();
}

// Vorlane may have started after us, or started again under the same name:
// its data or init message is the sign that the mapping to read is there now.
void TVorlaneLink::reopenListIfStale() {
    if (MMF_List && MMF_List->ReopenIfStale())
        MMF_Count = 0;
}

void TVorlaneLink::PopFromMMF() {
    if (!FAccepting || !MMF_List || !MMF_List->Enabled())
        return;
    try {
        while (MMF_List->Count() > MMF_Count) {
            const QString entry = MMF_List->GetString(MMF_Count);
            ++MMF_Count;
            if (!entry.isEmpty())
                FEnqueue(entry);
        }
    } catch (const std::exception &e) {
        WriteErrorLogQuietly(QStringLiteral("TMainForm.PopFromMMF"), ExceptionMessage(e));
    }
}
