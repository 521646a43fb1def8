// Zentrel: turns Vorlane's earthquake reports into tweets.
#include "app/zentrelprogram.h"

int main(int argc, char **argv) {
    return RunZentrel(argc, argv);
}
