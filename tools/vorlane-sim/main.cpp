// vorlane-sim: a stand-in for Vorlane. It creates the shared list as its
// writer, keeps it while it runs, carries out commands and removes the
// mapping's name when it ends.
#include "commandreader.h"
#include "link/mmfilestringlist.h"
#include "platform/messageserver.h"
#include "platform/runtimedir.h"
#include "platform/sharedmemory.h"
#include "simcommand.h"
#include "simulator.h"
#include "stopsignals.h"

#include <QFile>
#include <QStringList>
#include <QTextStream>

#include <optional>
#include <string>

namespace {

// What the command line asks for. An empty string means the option was not given, and main or
// runAll then falls back on a default.
struct Options {
    bool help = false;
    bool test = false;
    QString name;
    QString socketPath;
    QString commandFile;
    std::vector<SimCommand> commands;
};

// The socket path is filled into the first text before the command summary is added, so a percent
// sign in the summary cannot be taken for a placeholder.
QString usage() {
    return QStringLiteral(
               "usage: vorlane-sim [options] [COMMAND [ARGS]]...\n"
               "\n"
               "Creates Vorlane's shared list as its writer and sends Vorlane's window messages\n"
               "to Zentrel. Commands come from the arguments, from --file, or else from\n"
               "standard input, one a line (\"#\" starts a comment line).\n"
               "\n"
               "options:\n"
               "  --test            use the test mapping name\n"
               "  --name NAME       use another mapping name (\"/\" and a name)\n"
               "  --socket PATH     Zentrel's message socket (default: %1)\n"
               "  --file FILE       read commands from FILE (\"-\": standard input)\n"
               "  -h, --help        show this text\n"
               "\n"
               "commands:\n")
               .arg(RuntimeDirPath() + QLatin1Char('/') + MessageServer::socketName()) +
           CommandSummary() +
           QStringLiteral("\nexample:\n"
                          "  vorlane-sim area 350 replay --pace 2000 --now "
                          "tools/vorlane-sim/sample-records.txt\n");
}

// Options end at the first word without a leading dash; everything from there on belongs to the
// commands. With "--name /x replay --pace 2000 f" the loop stops at "replay", and --pace is left
// to the command parser.
bool parseOptions(const QStringList &args, Options &options, QString &error) {
    qsizetype i = 0;
    // Takes the word after the option and leaves i on it, so that the loop's own increment steps
    // past both. The value may itself start with a dash, as in "--file -".
    auto value = [&](QString &target) {
        if (i + 1 >= args.size()) {
            error = args[i] + QStringLiteral(" needs a value");
            return false;
        }
        target = args[++i];
        return true;
    };
    for (; i < args.size() && args[i].startsWith(QLatin1Char('-')); ++i) {
        const QString &arg = args[i];
        if (arg == QLatin1String("-h") || arg == QLatin1String("--help"))
            options.help = true;
        else if (arg == QLatin1String("--test"))
            options.test = true;
        else if (arg == QLatin1String("--name")) {
            if (!value(options.name))
                return false;
        } else if (arg == QLatin1String("--socket")) {
            if (!value(options.socketPath))
                return false;
        } else if (arg == QLatin1String("--file")) {
            if (!value(options.commandFile))
                return false;
        } else {
            error = QStringLiteral("unknown option: ") + arg;
            return false;
        }
    }
    // All commands from the arguments are checked before the first one runs, so a mistake in the
    // last one prevents them all.
    return ParseCommandArguments(args.mid(i), options.commands, error);
}

// Runs the commands of a file, a FIFO or standard input ("-"), line by line
// as they come.
bool runCommandFile(const QString &fileName, Simulator &simulator, QTextStream &err) {
    CommandReader reader(fileName);
    if (!reader.isOpen()) {
        err << "cannot read " << fileName << Qt::endl;
        return false;
    }
    // The loop ends at the end of the input, on a read error or on a stop signal, and all three
    // count as success.
    while (const std::optional<std::string> raw = reader.next()) {
        SimCommand command;
        QString error;
        // Unlike the arguments, lines are parsed one at a time: those before a wrong line have
        // already been carried out.
        if (!ParseCommandLine(QString::fromStdString(*raw), command, error)) {
            // An empty error marks a line without a command, such as a comment, which is skipped.
            if (!error.isEmpty()) {
                err << error << Qt::endl;
                return false;
            }
            continue;
        }
        if (!simulator.run(command))
            return false;
    }
    return true;
}

// Commands from the arguments come first, then those of the file. Standard input is read only if
// neither was given, so "vorlane-sim area 350" ends without waiting for input.
bool runAll(const Options &options, Simulator &simulator, QTextStream &err) {
    for (const SimCommand &command : options.commands) {
        // Being stopped is a normal end, not a failure, so the exit code stays 0.
        if (StopRequested())
            return true;
        if (!simulator.run(command))
            return false;
    }
    if (!options.commandFile.isEmpty())
        return runCommandFile(options.commandFile, simulator, err);
    if (options.commands.empty())
        return runCommandFile(QStringLiteral("-"), simulator, err);
    return true;
}

} // namespace

int main(int argc, char **argv) {
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);

    Options options;
    QString error;
    if (!parseOptions(args, options, error)) {
        err << "vorlane-sim: " << error << "\n\n" << usage();
        return 2;
    }
    if (options.help) {
        out << usage();
        return 0;
    }
    // Done before the shared list is created, so that a stop signal ends the command loops through
    // the flag and main still reaches the removal of the name.
    InstallStopSignals();

    MappingNames names;
    // A given name replaces both names, so --test no longer makes a difference to it.
    if (!options.name.isEmpty())
        names.normal = names.test = options.name;
    TMMFileStringList list(true, options.test, names);
    if (!list.Enabled()) {
        err << "vorlane-sim: cannot create the shared list " << list.name()
            << " (the reason is in ZentrelError.log beside vorlane-sim)" << Qt::endl;
        return 1;
    }
    const QString socketPath = options.socketPath.isEmpty() ? RuntimeDirPath() + QLatin1Char('/') +
                                                                  MessageServer::socketName()
                                                            : options.socketPath;
    out << "vorlane-sim: writing " << list.name() << ", messages to " << socketPath << Qt::endl;

    Simulator simulator(list, socketPath, out, err);
    // The result is kept until the end because the mapping's name has to be removed after a failed
    // command too. A failed removal is reported but leaves the exit code alone.
    const bool ok = runAll(options, simulator, err);

    // Windows drops a mapping nobody holds; here the name has to be removed.
    if (!SharedMemoryObject::unlink(list.name(), error))
        err << "vorlane-sim: " << error << Qt::endl;
    return ok ? 0 : 1;
}
