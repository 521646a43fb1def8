/*
 * Reads typed fields out of a JSON object and throws an error with the field's full path when a
 * value does not fit. string(), boolean(), number() and object() call their optional twins and add
 * only the check for a missing field, so type and length rules stand in one place. present() lies
 * beneath the optional readers and makes null and absent look alike. Nested objects carry their
 * path along, so an error deep inside still names the way from the top.
 */
#include "feed/feedjson.h"

#include <QJsonArray>
#include <cmath>

namespace {

constexpr double LargestCode = 1e6;

} // namespace

int WholeCode(double value) {
    // The range is checked first, since converting a double that does not fit an int is undefined.
    // A NaN fails the comparison and gives -1 as well; 45.7 gives 45.
    return std::fabs(value) <= LargestCode ? int(std::trunc(value)) : -1;
}

JsonFields::JsonFields(QJsonObject object, QString path)
    : m_object(std::move(object)), m_path(std::move(path)) {}

QString JsonFields::pathOf(const char *key) const {
    const QString name = QString::fromUtf8(key);
    // An empty path marks the top object: "serial" stays as it is there, and becomes
    // "issue.serial" inside "issue".
    return m_path.isEmpty() ? name : m_path + QLatin1Char('.') + name;
}

void JsonFields::fail(const char *key, const QString &problem) const {
    throw FeedMessageError(pathOf(key) + QStringLiteral(": ") + problem);
}

QJsonValue JsonFields::present(const char *key) const {
    const QJsonValue value = m_object.value(QString::fromUtf8(key));
    // value() gives Undefined for a key that is not there, so after this the callers need a single
    // test for both cases.
    return value.isNull() ? QJsonValue(QJsonValue::Undefined) : value;
}

std::optional<QString> JsonFields::optionalString(const char *key, int maxLength) const {
    const QJsonValue value = present(key);
    if (value.isUndefined())
        return std::nullopt;
    if (!value.isString())
        fail(key, QStringLiteral("not a string"));
    // Counted in UTF-16 units; a text of exactly maxLength passes.
    if (value.toString().size() > maxLength)
        fail(key, QStringLiteral("longer than %1 characters").arg(maxLength));
    return value.toString();
}

QString JsonFields::string(const char *key, int maxLength) const {
    const std::optional<QString> text = optionalString(key, maxLength);
    // An empty string counts as present. fail() does not return, so the dereference below is
    // reached only with a value.
    if (!text)
        fail(key, QStringLiteral("missing"));
    return *text;
}

QString JsonFields::matching(const char *key, const QRegularExpression &shape,
                             const QString &what) const {
    const QString text = string(key);
    // hasMatch() is also true for a match in the middle of the text, so shape has to bring its own
    // anchors.
    if (!shape.match(text).hasMatch())
        fail(key, QStringLiteral("not ") + what);
    return text;
}

std::optional<bool> JsonFields::optionalBoolean(const char *key) const {
    const QJsonValue value = present(key);
    if (value.isUndefined())
        return std::nullopt;
    if (!value.isBool())
        fail(key, QStringLiteral("not true or false"));
    return value.toBool();
}

bool JsonFields::boolean(const char *key) const {
    const std::optional<bool> flag = optionalBoolean(key);
    if (!flag)
        fail(key, QStringLiteral("missing"));
    return *flag;
}

std::optional<double> JsonFields::optionalNumber(const char *key) const {
    const QJsonValue value = present(key);
    if (value.isUndefined())
        return std::nullopt;
    // A number in quotes, such as "45", is a string in JSON and is refused, not converted.
    if (!value.isDouble())
        fail(key, QStringLiteral("not a number"));
    return value.toDouble();
}

double JsonFields::number(const char *key) const {
    const std::optional<double> value = optionalNumber(key);
    if (!value)
        fail(key, QStringLiteral("missing"));
    return *value;
}

std::optional<JsonFields> JsonFields::optionalObject(const char *key) const {
    const QJsonValue value = present(key);
    if (value.isUndefined())
        return std::nullopt;
    if (!value.isObject())
        fail(key, QStringLiteral("not an object"));
    return JsonFields(value.toObject(), pathOf(key));
}

JsonFields JsonFields::object(const char *key) const {
    const std::optional<JsonFields> fields = optionalObject(key);
    if (!fields)
        fail(key, QStringLiteral("missing"));
    return *fields;
}

QList<JsonFields> JsonFields::optionalObjects(const char *key) const {
    const QJsonValue value = present(key);
    if (value.isUndefined())
        return {};
    if (!value.isArray())
        fail(key, QStringLiteral("not an array"));
    QList<JsonFields> objects;
    const QJsonArray array = value.toArray();
    for (qsizetype i = 0; i < array.size(); ++i) {
        const QString path = pathOf(key) + QStringLiteral("[%1]").arg(i);
        // Thrown directly, because fail() would build the path from the key alone, without the
        // index: the second entry of "areas" is "areas[1]". One wrong entry rejects the whole
        // array.
        if (!array[i].isObject())
            throw FeedMessageError(path + QStringLiteral(": not an object"));
        objects.append(JsonFields(array[i].toObject(), path));
    }
    return objects;
}
