#pragma once

// The names Vorlane and Zentrel meet by on Windows.

// Zentrel's main window, as Vorlane finds it: class name and caption.
inline constexpr wchar_t LinkWindowClass[] = L"TMainForm";
inline constexpr wchar_t LinkWindowCaption[] = L"ZentrelForVorlane";

// The mutex every running Zentrel holds.
inline constexpr wchar_t InstanceMutexName[] = L"3F8B82CD-8068-44BA-AF5E-7C98EC504203";
