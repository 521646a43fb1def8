#include "options/manualpost.h"

#include "common/tweetlength.h"

QString ManualPostText(const QString &plainText) {
    QString text = plainText;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text;
}

QString ManualPostCaption(int length) {
    return QStringLiteral("文字数: ") + QString::number(length) + QStringLiteral(" / 140");
}

ManualPostRoute ManualPostRouteFor(const QString &text) {
    if (text.isEmpty())
        return ManualPostRoute::Nothing;
    return NeedsBigPost(text) ? ManualPostRoute::Multipart : ManualPostRoute::Form;
}

QString EmptyManualPostNotice() {
    return QStringLiteral("投稿する文字がありません");
}
