#pragma once

// The font of every window, chosen once after the application object exists.
// On Linux the desktop's own (fontconfig finds the Japanese glyphs); on
// Windows the Japanese UI font the machine has.
void UseUiFont();
