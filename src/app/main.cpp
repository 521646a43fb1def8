// Zentrel: turns Vorlane's earthquake reports into tweets.
#include "app/commandline.h"
#include "app/zentrelprogram.h"
#include "common/userfolders.h"

#include <cstdio>

int main(int argc, char **argv) {
    if (const std::optional<int> answered = AnswerCommandLine(argc, argv))
        return *answered;
    QString error;
    // No log can take this: the log folder may be the one that failed.
    if (!SettleUserFolders(error))
        std::fprintf(stderr, "zentrel: %s\n", error.toLocal8Bit().constData());
    return RunZentrel(argc, argv);
}
