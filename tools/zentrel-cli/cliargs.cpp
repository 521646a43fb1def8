/*
 * Sorts a command's arguments into flags, options with values and positionals, and keeps the list
 * of commands that registration objects fill and main searches. Bad input leaves the constructor
 * or required as a UsageError, so a finished CliArgs holds each option at most once.
 */
#include "cliargs.h"

#include <cstdio>

CliArgs::CliArgs(const QStringList &args, const QStringList &valueOptions,
                 const QStringList &flags) {
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (flags.contains(a)) {
            m_flags << a;
        } else if (valueOptions.contains(a)) {
            if (i + 1 >= args.size())
                throw UsageError(a + QStringLiteral(" needs a value"));
            if (m_options.contains(a))
                throw UsageError(a + QStringLiteral(" given twice"));
            // Takes the next argument as the value whatever it looks like: "--area --now" stores
            // "--now" as the area.
            m_options.insert(a, args[++i]);
        } else if (a.startsWith(QStringLiteral("--"))) {
            throw UsageError(QStringLiteral("unknown option ") + a);
        } else {
            m_positional << a;
        }
    }
}

QString CliArgs::value(const QString &name, const QString &fallback) const {
    return m_options.value(name, fallback);
}

QString CliArgs::required(const QString &name) const {
    if (!m_options.contains(name))
        throw UsageError(name + QStringLiteral(" is required"));
    return m_options.value(name);
}

// Built on first use, because registrations in other files run during static initialisation, whose
// order between files is not fixed.
static QList<CliCommand> &registry() {
    static QList<CliCommand> commands;
    return commands;
}

CliRegistration::CliRegistration(CliCommand command) {
    registry().append(std::move(command));
}

const QList<CliCommand> &CliCommands() {
    return registry();
}

void CliWrite(const QString &text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}
