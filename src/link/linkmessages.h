#pragma once

#include "link/linkmessagenumbers.h"

#include <QString>
#include <QtGlobal>

// Vorlane's window messages lie above WM_USER.
inline constexpr quint64 WM_USER = 0x400;

// "WM_LINK_DATA" and the like; "message 0x..." for a number without a handler.
QString LinkMessageName(quint64 message);
