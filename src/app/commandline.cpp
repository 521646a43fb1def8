/*
 * Sorts the arguments of a start into run, help, version or error, and answers the last three on
 * the console. AnswerCommandLine is the way in: it converts argv, lets ParseCommandLine find the
 * first argument that settles the matter, then prints and returns an exit code, or returns nothing
 * when the program should run. Parsing prints nothing and keeps no state. The two lists of Qt
 * options decide what is skipped, so a Qt option absent from both is refused as unknown.
 */
#include "app/commandline.h"

#include "app/consoleoutput.h"
#include "buildsettings.h"

#include <QDir>
#include <cstdio>

namespace {

// Qt's own options, which QApplication takes off the command line.
const QStringList QtOptionsWithValue = {QStringLiteral("platform"),
                                        QStringLiteral("platformpluginpath"),
                                        QStringLiteral("platformtheme"),
                                        QStringLiteral("plugin"),
                                        QStringLiteral("qwindowgeometry"),
                                        QStringLiteral("qwindowicon"),
                                        QStringLiteral("qwindowtitle"),
                                        QStringLiteral("geometry"),
                                        QStringLiteral("display"),
                                        QStringLiteral("session"),
                                        QStringLiteral("style"),
                                        QStringLiteral("stylesheet"),
                                        QStringLiteral("name"),
                                        QStringLiteral("title")};
// These take no value; one written with "=", such as "-sync=1", fails the test for flags and ends
// as an unknown option.
const QStringList QtFlags = {QStringLiteral("reverse"), QStringLiteral("widgetcount"),
                             QStringLiteral("nograb"), QStringLiteral("dograb"),
                             QStringLiteral("sync")};

// Converts to the locale's encoding, and flushes so the text is out before the caller goes on.
void print(FILE *to, const QString &text) {
    std::fputs(text.toLocal8Bit().constData(), to);
    std::fflush(to);
}

} // namespace

// The first argument that decides wins: "-h -x" gives Help, while "-x -h" gives the error for -x.
CommandLine ParseCommandLine(const QStringList &arguments) {
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (argument == QLatin1String("--"))
            break;
        if (argument == QLatin1String("-h") || argument == QLatin1String("--help"))
            return {CommandLine::Action::Help, {}};
        if (argument == QLatin1String("-v") || argument == QLatin1String("--version"))
            return {CommandLine::Action::Version, {}};
        if (!argument.startsWith(QLatin1Char('-')) || argument.size() == 1)
            continue; // an argument ("-" alone included)
        // Qt takes "-name" and "--name" alike; a value follows or comes after "=".
        QString name = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
        // Looked for before section() cuts the name: "--style=fusion" has an inline value and the
        // name "style".
        const bool inlineValue = name.contains(QLatin1Char('='));
        name = name.section(QLatin1Char('='), 0, 0);
        if (QtFlags.contains(name) && !inlineValue)
            continue;
        if (QtOptionsWithValue.contains(name)) {
            if (inlineValue)
                continue;
            if (i + 1 >= arguments.size())
                return {CommandLine::Action::Error,
                        QStringLiteral("option %1 needs a value").arg(argument)};
            // Steps over the value so it is not read as an option itself; in "-title -h" the -h is
            // a title, not a request for help.
            ++i;
            continue;
        }
        return {CommandLine::Action::Error, QStringLiteral("unknown option %1").arg(argument)};
    }
    // The action keeps its default, Run, also after "--" or with no arguments.
    return {};
}

QString HelpText(const UserFolders &folders) {
    const QString where = folders.portable
                              ? QStringLiteral("beside the program")
                              : QStringLiteral("in your folders; the program's folder is not "
                                               "writable");
    // All four values go into one arg() call, so a %1 inside a folder name is not taken for a
    // place to fill.
    return QStringLiteral(
               "Usage: zentrel [OPTION] [ARGUMENT]\n"
               "\n"
               "Zentrel turns Vorlane's earthquake reports into posts. It lives in the\n"
               "system tray (where the desktop has none, in a small window) and has one\n"
               "options window (設定).\n"
               "\n"
               "  -h, --help     show this help and the folders in use\n"
               "  -v, --version  show the version\n"
               "Qt's own options (-platform, -style, ...) are passed on to Qt.\n"
               "\n"
               "Only one Zentrel runs at a time; a start with an ARGUMENT (any text)\n"
               "runs beside the one already running.\n"
               "\n"
               "Files (%1):\n"
               "  settings  %2\n"
               "  logs      %3\n"
               "  pictures  %4\n"
               "ZENTREL_APPDIR=FOLDER keeps all of them in FOLDER, as does a file named\n"
               "\"portable\" beside the program.\n")
        .arg(where, QDir::toNativeSeparators(folders.settingsFile()),
             QDir::toNativeSeparators(folders.logs),
             QDir::toNativeSeparators(folders.pictureFolder()));
}

QString VersionText() {
    return QStringLiteral("zentrel %1\n").arg(QString::fromUtf8(BuildSettings::Version));
}

std::optional<int> AnswerCommandLine(int argc, char **argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const CommandLine line = ParseCommandLine(arguments);
    // Only a command line that is answered here prepares the console; a normal run skips this.
    if (line.action != CommandLine::Action::Run)
        PrepareConsoleOutput();
    switch (line.action) {
    case CommandLine::Action::Run:
        return std::nullopt;
    case CommandLine::Action::Help:
        print(stdout, HelpText(CurrentUserFolders()));
        return 0;
    case CommandLine::Action::Version:
        print(stdout, VersionText());
        return 0;
    case CommandLine::Action::Error:
        print(stderr, QStringLiteral("zentrel: %1\nTry 'zentrel --help'.\n").arg(line.error));
        return 2;
    }
    // Reached only if the action holds a value outside the enumeration, since each case above
    // returns.
    return std::nullopt;
}
