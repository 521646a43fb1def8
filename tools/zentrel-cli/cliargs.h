#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <stdexcept>

// Exit statuses shared by all commands.
// CliFiltered: the record fails the send conditions; CliSaysNothing: the
// record lacks what a post needs (its report number or time).
enum CliStatus { CliOk = 0, CliFailure = 1, CliUsage = 2, CliFiltered = 3, CliSaysNothing = 4 };

// Thrown for bad arguments; main() prints "zentrel-cli: <message>" and exits with CliUsage.
struct UsageError : std::runtime_error {
    explicit UsageError(const QString &m) : std::runtime_error(m.toStdString()) {}
};

// "--name value" options and positional arguments of one command.
class CliArgs {
public:
    // flags: options that take no value (e.g. "--items").
    CliArgs(const QStringList &args, const QStringList &valueOptions, const QStringList &flags);

    bool has(const QString &name) const {
        return m_options.contains(name) || m_flags.contains(name);
    }
    QString value(const QString &name, const QString &fallback = {}) const;
    QString required(const QString &name) const;
    const QStringList &positional() const { return m_positional; }

private:
    QMap<QString, QString> m_options;
    QStringList m_flags;
    QStringList m_positional;
};

// A command: name, one-line synopsis, and the function that runs it with the
// arguments after the command name. Output goes to stdout as UTF-8.
struct CliCommand {
    const char *name;
    const char *synopsis;
    std::function<int(const QStringList &)> run;
};

// Commands register themselves from their own file: static CliRegistration r{{...}};
struct CliRegistration {
    explicit CliRegistration(CliCommand command);
};
const QList<CliCommand> &CliCommands();

// Writes text to stdout as UTF-8, unchanged (no newline conversion).
void CliWrite(const QString &text);
