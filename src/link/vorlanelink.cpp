#include "link/vorlanelink.h"

#include "common/error.h"
#include "common/logfile.h"
#include "common/logplaces.h"
#include "link/linkmessages.h"

namespace {

// Every handler's line comes before its main step, which must run even when
// the info log cannot be written.
void info(const QString &message) {
    WriteInfoLogOrWarn(LogPlace::FromVorlane, message);
}

QString handlerPlace(quint64 message) {
    switch (message) {
    case WM_LINK_SHOW:
        return LogPlace::WMLinkShow;
    case WM_LINK_DATA:
        return LogPlace::WMLinkData;
    case WM_LINK_CLOSE:
        return LogPlace::WMLinkClose;
    case WM_LINK_AREA:
        return LogPlace::WMLinkArea;
    case WM_LINK_INIT:
        return LogPlace::WMLinkInit;
    case WM_LINK_POPUP:
        return LogPlace::WMLinkPopup;
    default:
        return {}; // no handler, so nothing that could fail
    }
}

} // namespace

VorlanePopupSet ApplyPopupMessage(VorlanePopupSet set, quint64 wParam, qint64 lParam) {
    const quint16 flags = quint16(quint64(lParam) & 0xFFFF);
    set.VorlaneKeiho = set.VorlaneKeiho || (flags & PopupKeihoBit);
    set.VorlaneMagEnabled = set.VorlaneMagEnabled || (flags & PopupMagEnabledBit);
    set.VorlaneShindoEnabled = set.VorlaneShindoEnabled || (flags & PopupShindoEnabledBit);
    set.VorlaneMag = int(wParam & 0xFFFF);
    set.VorlaneShindo = int((wParam >> 16) & 0xFFFF);
    return set;
}

VorlaneLink::VorlaneLink(VorlaneLinkHost &host, Enqueue enqueue,
                         std::unique_ptr<TMMFileStringList> list)
    : m_host(host), m_enqueue(std::move(enqueue)), MMF_List(std::move(list)) {}

void VorlaneLink::stopAccepting() {
    m_accepting = false;
}

void VorlaneLink::releaseList() {
    MMF_List.reset();
}

void VorlaneLink::handleMessage(const LinkFrame &frame) {
    if (!m_accepting)
        return;
    // Steps that may fail without a word are guarded inside the handlers;
    // whatever else fails is logged here and never reaches the event loop.
    try {
        dispatch(frame);
    } catch (const std::exception &e) {
        WriteErrorLogQuietly(handlerPlace(frame.message), ExceptionMessage(e));
    } catch (...) {
        WriteErrorLogQuietly(handlerPlace(frame.message), LogMessage::UnknownFailure);
    }
}

void VorlaneLink::dispatch(const LinkFrame &frame) {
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

void VorlaneLink::WMLinkShow() {
    m_host.OutputMemo(QStringLiteral("Show"));
    m_host.showOptionsWindow();
    info(LogMessage::VorlaneShow);
}

void VorlaneLink::WMLinkData() {
    m_host.OutputMemo(QStringLiteral("Received"));
    info(LogMessage::VorlaneDataReceived);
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

void VorlaneLink::WMLinkClose() {
    m_host.OutputMemo(QStringLiteral("Close"));
    info(LogMessage::VorlaneClose);
    m_host.closeMainWindow();
}

void VorlaneLink::WMLinkArea(quint64 wParam) {
    const qint32 code = qint32(quint32(wParam)); // the area code is a signed 32-bit WParam
    if (code < 0 || code > 999)
        return;
    m_areaCode = code;
    try {
        m_host.OutputMemo(QStringLiteral("AreaCode: ") + QString::number(code));
        info(LogMessage::VorlaneAreaCodeReceived);
    } catch (...) {
        // Swallowed by design: the code is set, the report of it is optional.
    }
}

void VorlaneLink::WMLinkInit() {
    m_host.OutputMemo(QStringLiteral("Init"));
    info(LogMessage::VorlaneFatInitialized);
    try {
        reopenListIfStale();
        if (MMF_List)
            MMF_List->Init();
        MMF_Count = 0;
    } catch (...) {
        // Swallowed by design.
    }
}

void VorlaneLink::WMLinkPopup(quint64 wParam, qint64 lParam) {
    m_host.addMemoLine(QStringLiteral("Popup Conditions Received"));
    m_host.setVorlanePopupSet(ApplyPopupMessage(m_host.vorlanePopupSet(), wParam, lParam));
    if (m_host.vorlanePopupSelected())
        m_host.SetVorlanePopupCondition();
}

// Vorlane may have started after us, or started again under the same name:
// its data or init message is the sign that the mapping to read is there now.
void VorlaneLink::reopenListIfStale() {
    if (MMF_List && MMF_List->reopenIfStale())
        MMF_Count = 0;
}

void VorlaneLink::PopFromMMF() {
    if (!m_accepting || !MMF_List || !MMF_List->Enabled())
        return;
    try {
        while (MMF_List->Count() > MMF_Count) {
            const QString entry = MMF_List->GetString(MMF_Count);
            ++MMF_Count;
            if (!entry.isEmpty())
                m_enqueue(entry);
        }
    } catch (const std::exception &e) {
        WriteErrorLogQuietly(LogPlace::PopFromMMF, ExceptionMessage(e));
    }
}
