// Zentrel: turns Vorlane's earthquake reports into tweets.
#include "app/commandline.h"
#include "app/zentrelprogram.h"
#include "common/processsetup.h"

int main(int argc, char **argv) {
    PrepareProcess();
    if (const std::optional<int> answered = AnswerCommandLine(argc, argv))
        return *answered;
    return RunZentrel(argc, argv);
}
