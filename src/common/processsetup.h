#pragma once

// What every program of Zentrel's that runs worker threads does first in
// main(), before its first other Qt call. Nothing on Linux; see the Windows
// file for what mingw-w64 needs there.
void PrepareProcess();
