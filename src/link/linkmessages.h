#pragma once

#include <QString>
#include <QtGlobal>

// Vorlane's window messages to Zentrel's main window.
inline constexpr quint64 WM_USER = 0x400;
inline constexpr quint64 WM_LINK_SHOW = WM_USER + 0x3E;  // open the options window
inline constexpr quint64 WM_LINK_DATA = WM_USER + 0x3F;  // new entries in the shared list
inline constexpr quint64 WM_LINK_CLOSE = WM_USER + 0x40; // end Zentrel
inline constexpr quint64 WM_LINK_AREA = WM_USER + 0x41;  // WParam: the user's area code
inline constexpr quint64 WM_LINK_INIT = WM_USER + 0x43;  // the list was reset: read from 0
inline constexpr quint64 WM_LINK_POPUP = WM_USER + 0x44; // Vorlane's popup conditions

// Flag bits in the low word of WM_LINK_POPUP's LParam.
inline constexpr quint16 PopupKeihoBit = 1;
inline constexpr quint16 PopupMagEnabledBit = 2;
inline constexpr quint16 PopupShindoEnabledBit = 4;

// "WM_LINK_DATA" and the like; "message 0x..." for a number without a handler.
QString LinkMessageName(quint64 message);
