/*
 * Splits command text into a name and its arguments and refuses what does not match the table of
 * commands. ParseCommandLine() handles one line of input and ParseCommandArguments() a whole list
 * of program arguments. Both look the name up first, because the table row decides how the text
 * after it is divided, and both end in check(). A command that passes has the right number of
 * arguments, and its numbers parse. The arguments stay text, so the simulator converts them again
 * when it runs the command.
 */
#include "simcommand.h"

#include <QRegularExpression>

namespace {

struct Syntax {
    const char *name;
    int numbers; // count of numeric arguments, or -1 for the special forms
    const char *usage;
};

// The single list of known names: parsing, checking and the help text all read it.
// Simulator::run() returns true for a name it has no branch for, so a new row needs a branch there
// too.
const Syntax Syntaxes[] = {
    {"add", -1, "add RECORD            append a record line to the shared list"},
    {"record", -1, "record RECORD         add, then send WM_LINK_DATA"},
    {"data", 0, "data                  send WM_LINK_DATA"},
    {"show", 0, "show                  send WM_LINK_SHOW"},
    {"close", 0, "close                 send WM_LINK_CLOSE"},
    {"init", 0, "init                  send WM_LINK_INIT"},
    {"area", 1, "area CODE             send WM_LINK_AREA with the area code"},
    {"popup", 3,
     "popup MAG SHINDO FLAGS\n"
     "                        send WM_LINK_POPUP: thresholds in half steps, flags 1\n"
     "                        warning only, 2 magnitude, 4 intensity"},
    {"send", 3,
     "send NUMBER WPARAM LPARAM\n"
     "                        send any message number (decimal or 0x...)"},
    {"clear", 0, "clear                 empty the shared list"},
    {"clear-init", 0, "clear-init            empty the shared list, then send WM_LINK_INIT"},
    {"wait", 1, "wait MS               pause for MS milliseconds"},
    {"replay", -1,
     "replay [--pace MS] [--now] FILE\n"
     "                        add each record line of FILE (UTF-8, \"#\" comments)\n"
     "                        with WM_LINK_DATA, MS apart (default 1000); --now\n"
     "                        moves the time stamps so that the first origin time\n"
     "                        is now; a full list is cleared, then WM_LINK_INIT"},
    {"hold", 0, "hold                  keep the mapping until SIGINT or SIGTERM"},
};

// The match is exact, upper and lower case included. The pointer leads into the constant table, so
// it stays valid for the whole run.
const Syntax *findSyntax(const QString &name) {
    for (const Syntax &s : Syntaxes)
        if (name == QLatin1String(s.name))
            return &s;
    return nullptr;
}

// An expected count of 0 refuses stray words: "data 5" gives "data: needs 0 argument(s)". The
// parsed values are thrown away, as this is a test only.
bool checkNumbers(const SimCommand &command, int expected, QString &error) {
    if (command.args.size() != expected) {
        error = QStringLiteral("%1: needs %2 argument(s)").arg(command.name).arg(expected);
        return false;
    }
    for (const QString &arg : command.args) {
        qint64 ignored = 0;
        if (!ParseNumber(arg, ignored)) {
            error = QStringLiteral("%1: not a number: %2").arg(command.name, arg);
            return false;
        }
    }
    return true;
}

// Accepts the options in any order around the file name. Whatever is neither --pace with its value
// nor --now counts as a file, so "--fast list.txt" makes two files and is refused.
bool checkReplay(const SimCommand &command, QString &error) {
    int files = 0;
    for (qsizetype i = 0; i < command.args.size(); ++i) {
        const QString &arg = command.args[i];
        qint64 pace = 0;
        if (arg == QLatin1String("--pace")) {
            // The index moves onto the value here, so that the value is not counted as a file on
            // the next round. replayOptions() in the simulator reads the value without a bounds
            // test and relies on this one.
            if (i + 1 >= command.args.size() || !ParseNumber(command.args[++i], pace) || pace < 0) {
                error = QStringLiteral("replay: --pace needs milliseconds");
                return false;
            }
        } else if (arg != QLatin1String("--now")) {
            ++files;
        }
    }
    if (files != 1) {
        error = QStringLiteral("replay: needs one file");
        return false;
    }
    return true;
}

bool check(const SimCommand &command, QString &error) {
    const Syntax *syntax = findSyntax(command.name);
    if (!syntax) {
        error = QStringLiteral("unknown command: %1").arg(command.name);
        return false;
    }
    // Must come before the test for a negative count: replay has -1 in the table as well and would
    // be taken for a command with one record.
    if (command.name == QLatin1String("replay"))
        return checkReplay(command, error);
    if (syntax->numbers < 0) {
        if (command.args.size() != 1 || command.args[0].isEmpty()) {
            error = QStringLiteral("%1: needs a record line").arg(command.name);
            return false;
        }
        return true;
    }
    return checkNumbers(command, syntax->numbers, error);
}

} // namespace

// The sign is taken off before the base is chosen, so "-0x10" gives -16. The digits must fit a
// qint64. On failure value keeps what it had.
bool ParseNumber(const QString &text, qint64 &value) {
    bool ok = false;
    const bool negative = text.startsWith(QLatin1Char('-'));
    const QString digits = negative ? text.mid(1) : text;
    const qint64 magnitude = digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)
                                 ? digits.mid(2).toLongLong(&ok, 16)
                                 : digits.toLongLong(&ok, 10);
    if (ok)
        value = negative ? -magnitude : magnitude;
    return ok && !digits.isEmpty();
}

bool ParseCommandLine(const QString &line, SimCommand &command, QString &error) {
    // Callers tell a skipped line from a wrong one by an empty error, so a message left over from
    // an earlier line must not survive.
    error.clear();
    QString text = line;
    while (text.endsWith(QLatin1Char('\r')) || text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
        return false;
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const qsizetype end = trimmed.indexOf(blanks);
    command.name = end < 0 ? trimmed : trimmed.left(end);
    const QString rest = end < 0 ? QString() : trimmed.mid(end).trimmed();
    const Syntax *syntax = findSyntax(command.name);
    // A record is one argument whatever blanks it holds. Replay is split like the numeric
    // commands, so a file name with a blank in it becomes two files here and is refused. A bare
    // "add" yields one empty argument, which check() rejects.
    if (syntax && syntax->numbers < 0 && command.name != QLatin1String("replay"))
        command.args = QStringList{rest};
    else
        command.args = rest.split(blanks, Qt::SkipEmptyParts);
    return check(command, error);
}

bool ParseCommandArguments(const QStringList &args, std::vector<SimCommand> &commands,
                           QString &error) {
    for (qsizetype i = 0; i < args.size();) {
        SimCommand command{args[i++], {}};
        const Syntax *syntax = findSyntax(command.name);
        // Without a table row there is no telling how many of the next arguments belong to this
        // name, so parsing cannot go on.
        if (!syntax) {
            error = QStringLiteral("unknown command: %1").arg(command.name);
            return false;
        }
        if (command.name == QLatin1String("replay")) {
            // Options have to precede the file in this form, since what follows the file is the
            // next command. From "replay --pace 500 list.txt data", replay gets the first three
            // arguments and "data" starts a new command.
            while (i < args.size() && args[i].startsWith(QLatin1String("--"))) {
                command.args << args[i++];
                if (command.args.last() == QLatin1String("--pace") && i < args.size())
                    command.args << args[i++];
            }
            if (i < args.size())
                command.args << args[i++];
        } else {
            const int count = syntax->numbers < 0 ? 1 : syntax->numbers;
            // Takes the arguments without looking at them: in "wait data" the word "data" is taken
            // as the number and refused. When the list ends early, check() reports the short
            // count.
            for (int k = 0; k < count && i < args.size(); ++k)
                command.args << args[i++];
        }
        if (!check(command, error))
            return false;
        commands.push_back(command);
    }
    return true;
}

// The two leading blanks go before the first line of each usage only, so the continuation lines in
// the table bring their full indent of 24 columns themselves.
QString CommandSummary() {
    QString text;
    for (const Syntax &s : Syntaxes)
        text += QStringLiteral("  ") + QLatin1String(s.usage) + QLatin1Char('\n');
    return text;
}
