/*
 * Leaves the application font as Qt chose it; nothing is set.
 */
#include "options/uifont.h"

void UseUiFont() {}
