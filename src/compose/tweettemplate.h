#pragma once

#include "compose/itemvalues.h"

#include <QString>
#include <QStringList>

// A tweet template is a QStringList of entries, first to last.

enum class TemplateEntryKind {
    Literal,  // "[" + text (+ any last character): contributes the text between
    Image,    // exactly "メイン画像URL": picks the picture, contributes no text
    ItemName, // anything else: contributes that item's value, if any, except
              // the picture path, which no spelling of メイン画像URL puts in the text
};

TemplateEntryKind ClassifyTemplateEntry(const QString &entry);

// The characters a literal entry contributes: the second to the last but one.
QString LiteralText(const QString &entry);

struct RenderedTweet {
    QString text;
    QString picture; // the value of メイン画像URL when the template asks for it
};

RenderedTweet RenderTemplate(const QStringList &entries, const ItemValues &items);

// Stored form: every entry followed by ",". Reading splits at "," and line
// breaks and makes no empty last entry, so an entry holding "," comes back as two.
QString TemplateToStored(const QStringList &entries);
QStringList TemplateFromStored(const QString &stored);

// Every template holds 報番号; a template that lacks it gets it first.
QStringList EnsureReportNumberEntry(QStringList entries);
