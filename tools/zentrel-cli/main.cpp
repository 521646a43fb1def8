// zentrel-cli: try a template on a record, estimate a template, sign a
// request, encipher a setting. Run without arguments for the command list.
#include "cliargs.h"

#include <QCoreApplication>
#include <cstdio>

static void printUsage(FILE *to) {
    std::fprintf(to, "usage: zentrel-cli <command> [arguments]\n");
    for (const CliCommand &c : CliCommands())
        std::fprintf(to, "  zentrel-cli %s\n", c.synopsis);
}

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    // Read from app, which must therefore exist first; mid(1) drops the program name.
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty() || args.first() == QLatin1String("--help")) {
        // A call without arguments is a usage error, with the list on stderr and status 2; --help
        // prints the same list to stdout with status 0.
        printUsage(args.isEmpty() ? stderr : stdout);
        return args.isEmpty() ? CliUsage : CliOk;
    }
    // Removes the command name, so that run gets only what follows it. The list cannot be empty
    // after the check above.
    const QString name = args.takeFirst();
    for (const CliCommand &c : CliCommands()) {
        if (name != QLatin1String(c.name))
            continue;
        // UsageError derives from std::runtime_error, so its handler must stand first; otherwise
        // bad arguments would exit with CliFailure and no synopsis.
        try {
            return c.run(args);
        } catch (const UsageError &e) {
            std::fprintf(stderr, "zentrel-cli %s: %s (usage: zentrel-cli %s)\n", c.name, e.what(),
                         c.synopsis);
            return CliUsage;
        } catch (const std::exception &e) {
            std::fprintf(stderr, "zentrel-cli %s: %s\n", c.name, e.what());
            return CliFailure;
        }
    }
    std::fprintf(stderr, "zentrel-cli: unknown command '%s' (run without arguments for the list)\n",
                 name.toLocal8Bit().constData());
    return CliUsage;
}
