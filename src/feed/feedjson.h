#pragma once

#include "common/error.h"

#include <QJsonObject>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <optional>

// A message the feed cannot take: not JSON, a field missing or of the wrong
// type, a value out of range. Its text says which field.
class FeedMessageError : public ZentrelError {
public:
    using ZentrelError::ZentrelError;
};

// The whole part of a code the feed gives as a number (45.0 for 5弱); -1,
// the feed's "unknown", for a value too large to be any code.
int WholeCode(double value);

// The fields of one JSON object of a feed message, read strictly: a field
// that must be there and is not, or one of the wrong type, throws
// FeedMessageError naming its path ("issue.serial"). A null counts as absent.
class JsonFields {
public:
    static constexpr int MaxTextLength = 200;

    JsonFields(QJsonObject object, QString path);

    QString string(const char *key, int maxLength = MaxTextLength) const;
    std::optional<QString> optionalString(const char *key, int maxLength = MaxTextLength) const;
    // A string that must match shape whole; otherwise the error says it is not what.
    QString matching(const char *key, const QRegularExpression &shape, const QString &what) const;
    bool boolean(const char *key) const;
    std::optional<bool> optionalBoolean(const char *key) const;
    double number(const char *key) const;
    std::optional<double> optionalNumber(const char *key) const;
    JsonFields object(const char *key) const;
    std::optional<JsonFields> optionalObject(const char *key) const;
    // The objects of an array; none when the field is absent.
    QList<JsonFields> optionalObjects(const char *key) const;

    // "<path>: <problem>" as the error of this field.
    [[noreturn]] void fail(const char *key, const QString &problem) const;

private:
    QJsonValue present(const char *key) const;
    QString pathOf(const char *key) const;

    QJsonObject m_object;
    QString m_path;
};
