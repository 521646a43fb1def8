#pragma once

#include <QString>
#include <QStringList>

// A text from outside (a feed's place name, a comment) as one field of a
// record line: without control characters, and with every "," written as the
// full-width "，", so that it can neither split the line nor its field.
QString RecordFieldText(const QString &text);

// The fields joined into one record line, each through RecordFieldText.
QString RecordLine(const QStringList &fields);
