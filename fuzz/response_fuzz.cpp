// Answers of the token endpoints and response bodies as a server may send
// them. The first line names the value looked up; the rest is the body.

#include "fuzzsupport.h"

#include "http/responsetext.h"

#include <QRegularExpression>
#include <QStringList>

#include <cctype>

namespace {

const QStringList TokenNames = {QStringLiteral("oauth_token"), QStringLiteral("oauth_token_secret"),
                                QStringLiteral("oauth_callback_confirmed"),
                                QStringLiteral("user_id"), QStringLiteral("screen_name")};

// The same lookup, written the plain way: the raw value of the first
// matching pair, before it is percent-decoded.
QString expectedRawValue(const QString &body, const QString &name) {
    static const QRegularExpression separators(QStringLiteral("[&\r\n]"));
    for (const QString &pair : body.split(separators)) {
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        if (eq >= 0 && pair.left(eq).compare(name, Qt::CaseInsensitive) == 0)
            return pair.mid(eq + 1);
    }
    return {};
}

bool everyPercentEscapes(const QByteArray &body) {
    for (qsizetype i = 0; i < body.size(); ++i) {
        if (body[i] != '%')
            continue;
        if (i + 2 >= body.size() || !std::isxdigit(uchar(body[i + 1])) ||
            !std::isxdigit(uchar(body[i + 2])))
            return false;
        i += 2;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QString input = FuzzText(data, size);
    const qsizetype lineEnd = input.indexOf(QLatin1Char('\n'));
    const QString body = lineEnd < 0 ? input : input.mid(lineEnd + 1);
    QStringList names = TokenNames;
    if (lineEnd >= 0)
        names << input.left(lineEnd);

    for (const QString &name : names) {
        const QString value = TokenResponseValue(body, name);
        Require(value == PercentDecodeResponse(expectedRawValue(body, name).toUtf8()),
                "a token value is the first matching pair's, decoded");
    }

    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString decoded = PercentDecodeResponse(bytes);
    Require(decoded.size() <= bytes.size(), "decoding never lengthens a body");
    if (!bytes.contains('%'))
        Require(decoded == QString::fromUtf8(bytes), "a body without escapes is plain UTF-8");
    else if (everyPercentEscapes(bytes))
        Require(decoded == QString::fromUtf8(QByteArray::fromPercentEncoding(bytes)),
                "well-formed escapes decode as everywhere else");
    return 0;
}
