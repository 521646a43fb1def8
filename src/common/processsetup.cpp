/*
 * An empty body lets main() make the same call where no setup is needed.
 */
#include "common/processsetup.h"

void PrepareProcess() {}
