#pragma once

#include <QString>

class QWidget;

// The modal "Password" dialog of the token boxes; ok is false when cancelled.
// The entry is masked, so the password is not shown while it is typed.
QString AskUnlockPassword(QWidget *parent, bool *ok);

// A line of text the user types or confirms ("Zentrel" / prompt); ok is
// false when cancelled.
QString AskText(QWidget *parent, const QString &prompt, bool *ok);
