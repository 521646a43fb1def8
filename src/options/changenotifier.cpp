#include "options/changenotifier.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QWidget>

void NotifyOnUserChanges(QWidget *page, const std::function<void()> &notify) {
    // Queued, so that notify sees the state the page's own handlers left.
    for (QAbstractButton *button : page->findChildren<QAbstractButton *>())
        QObject::connect(button, &QAbstractButton::clicked, page, notify, Qt::QueuedConnection);
    for (QLineEdit *edit : page->findChildren<QLineEdit *>())
        QObject::connect(edit, &QLineEdit::textChanged, page, notify, Qt::QueuedConnection);
}
