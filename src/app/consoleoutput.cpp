/*
 * Satisfies the call with an empty body and leaves both streams untouched.
 */
#include "app/consoleoutput.h"

void PrepareConsoleOutput() {}
