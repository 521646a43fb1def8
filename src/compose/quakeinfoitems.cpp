/*
 * Keeps the item names of an earthquake post in two fixed lists, one pairing each name with its
 * width and one naming what an editor offers. Both are built on the first call and handed out by
 * reference afterwards. The width values are derived from the table and follow its changes, while
 * the offered list is written out separately and has to be kept in step by hand.
 */
#include "compose/quakeinfoitems.h"

const QList<ItemDefinition> &QuakeInfoItemTable() {
    static const QList<ItemDefinition> table = {
        {QStringLiteral("ToolType"), 0},
        {QStringLiteral("情報の種類"), 11},
        {QStringLiteral("訂正"), 4},
        {QStringLiteral("発表時刻"), 8},
        {QStringLiteral("地震発生時刻"), 10},
        {QStringLiteral("震央地名"), 10},
        {QStringLiteral("震源の緯度・経度"), 12},
        {QStringLiteral("マグニチュード"), 3},
        {QStringLiteral("震源の深さ"), 5},
        {QStringLiteral("最大震度"), 2},
        {QStringLiteral("最大震度の地域"), 40},
        {QStringLiteral("津波"), 20},
        {QStringLiteral("海外の津波"), 20},
        {QStringLiteral("付加文"), 40},
        {QStringLiteral("現在日時"), 19},
        {QStringLiteral("現在時間"), 8},
        {QStringLiteral("震源地図URL"), 23},
        {QStringLiteral("<半角空白>"), 1},
        {QStringLiteral("<全角空白>"), 1},
        {QStringLiteral("<コンマ>"), 1},
        {QStringLiteral("<改行>"), 1},
    };
    return table;
}

ItemValues CountBaseQuakeInfoList() {
    ItemValues widths;
    for (const ItemDefinition &item : QuakeInfoItemTable())
        widths.append(item.name, QString::number(item.width));
    return widths;
}

// Leaves out ToolType and the four character items such as <改行>, and keeps its own order, with
// 現在日時 and 現在時間 first.
const QStringList &QuakeInfoOfferedItems() {
    static const QStringList items = {
        QStringLiteral("現在日時"),       QStringLiteral("現在時間"),
        QStringLiteral("情報の種類"),     QStringLiteral("訂正"),
        QStringLiteral("発表時刻"),       QStringLiteral("地震発生時刻"),
        QStringLiteral("震央地名"),       QStringLiteral("震源の緯度・経度"),
        QStringLiteral("マグニチュード"), QStringLiteral("震源の深さ"),
        QStringLiteral("最大震度"),       QStringLiteral("最大震度の地域"),
        QStringLiteral("津波"),           QStringLiteral("海外の津波"),
        QStringLiteral("付加文"),         QStringLiteral("震源地図URL"),
    };
    return items;
}
