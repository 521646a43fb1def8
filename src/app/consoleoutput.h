#pragma once

// Makes stdout and stderr reach the terminal the program was started from,
// for the answers to --help and --version. Nothing to do where a program
// always inherits its terminal; a Windows program without a console of its
// own borrows its parent's, unless its output already goes somewhere (a
// file, a pipe).
void PrepareConsoleOutput();
