#include "compose/tweettemplate.h"

namespace {

const QString ImageEntry = QStringLiteral("メイン画像URL");
const QString ReportNumberEntry = QStringLiteral("報番号");

} // namespace

TemplateEntryKind ClassifyTemplateEntry(const QString &entry) {
    if (entry.startsWith(QLatin1Char('[')))
        return TemplateEntryKind::Literal;
    if (entry == ImageEntry)
        return TemplateEntryKind::Image;
    return TemplateEntryKind::ItemName;
}

QString LiteralText(const QString &entry) {
    return entry.size() <= 2 ? QString() : entry.mid(1, entry.size() - 2);
}

RenderedTweet RenderTemplate(const QStringList &entries, const ItemValues &items) {
    RenderedTweet tweet;
    for (const QString &entry : entries) {
        switch (ClassifyTemplateEntry(entry)) {
        case TemplateEntryKind::Image:
            tweet.picture = items.value(ImageEntry);
            break;
        case TemplateEntryKind::Literal:
            tweet.text += LiteralText(entry);
            break;
        case TemplateEntryKind::ItemName:
            // The picture's value is a local path: it may pick the picture, but
            // whatever the spelling of the entry it never goes into the text.
            if (entry.compare(ImageEntry, Qt::CaseInsensitive) != 0)
                tweet.text += items.value(entry);
            break;
        }
    }
    return tweet;
}

QString TemplateToStored(const QStringList &entries) {
    QString stored;
    for (const QString &entry : entries)
        stored += entry + QLatin1Char(',');
    return stored;
}

QStringList TemplateFromStored(const QString &stored) {
    QString text = stored;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1Char(','), QLatin1Char('\n'));
    QStringList entries = text.split(QLatin1Char('\n'));
    // A break at the very end closes the last entry rather than opening an empty one.
    if (entries.last().isEmpty())
        entries.removeLast();
    return entries;
}

QStringList EnsureReportNumberEntry(QStringList entries) {
    if (!entries.contains(ReportNumberEntry))
        entries.prepend(ReportNumberEntry);
    return entries;
}
