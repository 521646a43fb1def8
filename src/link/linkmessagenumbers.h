#pragma once

// The numbers of Vorlane's window messages to Zentrel's main window,
// WM_USER (0x400) + 0x3E and on. Plain C++, so that the Qt-free Windows tools
// share them; unsigned long long is the type of quint64 everywhere Qt runs.
inline constexpr unsigned long long WM_LINK_SHOW = 0x400 + 0x3E;  // open the options window
inline constexpr unsigned long long WM_LINK_DATA = 0x400 + 0x3F;  // new entries in the shared list
inline constexpr unsigned long long WM_LINK_CLOSE = 0x400 + 0x40; // end Zentrel
inline constexpr unsigned long long WM_LINK_AREA = 0x400 + 0x41;  // WParam: the user's area code
inline constexpr unsigned long long WM_LINK_INIT = 0x400 + 0x43;  // the list was reset: read from 0
inline constexpr unsigned long long WM_LINK_POPUP = 0x400 + 0x44; // Vorlane's popup conditions

// Flag bits in the low word of WM_LINK_POPUP's LParam.
inline constexpr unsigned short PopupKeihoBit = 1;
inline constexpr unsigned short PopupMagEnabledBit = 2;
inline constexpr unsigned short PopupShindoEnabledBit = 4;
