#pragma once

#include "common/userfolders.h"

#include <QString>
#include <QStringList>
#include <optional>

// What a start of zentrel is asked to do by its command line.
struct CommandLine {
    enum class Action { Run, Help, Version, Error };
    Action action = Action::Run;
    QString error; // for Action::Error: what is wrong, for people
};

// arguments: without the program name. --help (-h) and --version (-v) are
// answered at once; Qt's own options (-platform, -style, ...) and their values
// are left to Qt; any other text is an argument and runs the program (a
// non-empty first one lets it run beside another instance); "--" ends the
// options. Any other option is an error.
CommandLine ParseCommandLine(const QStringList &arguments);

QString HelpText(const UserFolders &folders);
QString VersionText();

// The exit code of a command line that is answered without starting the
// program (help, version: 0 on stdout; a wrong option: 2 on stderr), or
// nothing when the program should run. Needs no display.
std::optional<int> AnswerCommandLine(int argc, char **argv);
