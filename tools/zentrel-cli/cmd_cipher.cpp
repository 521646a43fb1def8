// encrypt / decrypt: the settings cipher, e.g. to produce the enciphered
// consumer secret for a build.
#include "cliargs.h"

#include "common/cipher.h"

#include <cstdio>

namespace {

// With no options or flags declared, a TEXT that starts with "--" is refused as an unknown option,
// and one with blanks must be quoted to stay a single argument.
QString onlyArgument(const QStringList &args) {
    const CliArgs parsed(args, {}, {});
    if (parsed.positional().size() != 1)
        throw UsageError(QStringLiteral("expects exactly one TEXT"));
    return parsed.positional().first();
}

int runCipher(const QStringList &args, bool encrypt) {
    const QString text = onlyArgument(args);
    bool failed = false;
    // Set before the cipher runs, so that its messages reach stderr and are noted in failed. The
    // resulting text is still written; only the exit status changes to CliFailure.
    SetCipherReporter([&failed](const QString &m) {
        failed = true;
        std::fprintf(stderr, "%s\n", m.toLocal8Bit().constData());
    });
    CliWrite((encrypt ? EncryptText(text) : DecryptText(text)) + QLatin1Char('\n'));
    return failed ? CliFailure : CliOk;
}

const CliRegistration encryptCommand{
    {"encrypt", "encrypt TEXT", [](const QStringList &a) { return runCipher(a, true); }}};
const CliRegistration decryptCommand{
    {"decrypt", "decrypt TEXT", [](const QStringList &a) { return runCipher(a, false); }}};

} // namespace
