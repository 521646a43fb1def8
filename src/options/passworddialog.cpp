/*
 * Asks for one line of text in a modal dialog that blocks until it is closed; cancelling returns
 * an empty string, so only ok tells it from an empty entry.
 */
#include "options/passworddialog.h"

#include <QInputDialog>
#include <QLineEdit>

QString AskUnlockPassword(QWidget *parent, bool *ok) {
    return QInputDialog::getText(parent, QStringLiteral("Password"),
                                 QStringLiteral("input password"), QLineEdit::Password, QString(),
                                 ok);
}

QString AskText(QWidget *parent, const QString &prompt, bool *ok) {
    return QInputDialog::getText(parent, QStringLiteral("Zentrel"), prompt, QLineEdit::Normal,
                                 QString(), ok);
}
