#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// One command of the simulator, already checked for its arguments.
struct SimCommand {
    QString name;
    QStringList args;
};

// A line of a command file or of standard input: "add" and "record" take the
// rest of the line as the record, blanks included; empty lines and lines
// starting with "#" give no command (false with an empty error).
bool ParseCommandLine(const QString &line, SimCommand &command, QString &error);

// Commands given as program arguments, each followed by its own arguments
// ("add" takes exactly one: quote the record).
bool ParseCommandArguments(const QStringList &args, std::vector<SimCommand> &commands,
                           QString &error);

// A decimal or 0x-hexadecimal number, possibly negative.
bool ParseNumber(const QString &text, qint64 &value);

// The text for --help.
QString CommandSummary();
