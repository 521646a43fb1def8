#include "options/manualpost.h"

QString ManualPostText(const QString &plainText) {
    QString text = plainText;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text;
}

QString ManualPostCaption(int length) {
    return QStringLiteral("文字数: ") + QString::number(length) + QStringLiteral(" / 140");
}
