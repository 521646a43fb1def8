/*
 * Holds the fixed tables that the record builders, the length estimate and the template editors
 * share. The item tables pair each name with an expected width, and the estimate looks these
 * widths up by the same names under which the builders append values. A name changed here must
 * therefore change in the builders and the default templates as well. Each table is a
 * function-local static, built on the first call and handed out by reference.
 */
#include "compose/itemtables.h"

namespace {

// Widths are stored as text because ItemValues holds only strings; the estimate parses them back
// to numbers.
ItemValues widthList(const QList<ItemDefinition> &table) {
    ItemValues widths;
    for (const ItemDefinition &item : table)
        widths.append(item.name, QString::number(item.width));
    return widths;
}

} // namespace

// The widths allow for long but ordinary values: 4 fits "第10報", 6 fits "あと153秒", 10 fits
// "P波到達まで153秒" and 11 fits "グリッドサーチ法（高）". The last two items stand behind the separators because
// buildEEWItems appends them there.
const QList<ItemDefinition> &EEWItemTable() {
    static const QList<ItemDefinition> table = {
        {QStringLiteral("ToolType"), 0},
        {QStringLiteral("地震 ID"), 14},
        {QStringLiteral("報番号"), 4},
        {QStringLiteral("最終報"), 3},
        {QStringLiteral("発表時刻"), 8},
        {QStringLiteral("受信時刻"), 8},
        {QStringLiteral("地震発生時刻"), 8},
        {QStringLiteral("震央地名"), 10},
        {QStringLiteral("震央コード"), 3},
        {QStringLiteral("震源の緯度・経度"), 12},
        {QStringLiteral("マグニチュード"), 3},
        {QStringLiteral("震源の深さ"), 5},
        {QStringLiteral("現在地の予想震度"), 3},
        {QStringLiteral("最大震度"), 3},
        {QStringLiteral("P波の猶予時間"), 10},
        {QStringLiteral("S波の猶予時間"), 6},
        {QStringLiteral("精度"), 11},
        {QStringLiteral("現在地の警報"), 2},
        {QStringLiteral("計算結果"), 15},
        {QStringLiteral("現在日時"), 19},
        {QStringLiteral("現在時間"), 8},
        {QStringLiteral("震源地図URL"), 23},
        {QStringLiteral("メイン画像URL"), 23},
        {QStringLiteral("<半角空白>"), 1},
        {QStringLiteral("<全角空白>"), 1},
        {QStringLiteral("<コンマ>"), 1},
        {QStringLiteral("<改行>"), 1},
        {QStringLiteral("警報地域の数"), 7},
        {QStringLiteral("EEW確度"), 4},
    };
    return table;
}

// Unlike in the EEW table, the current date and time come right after the tool type, as
// buildKMMItems appends them.
const QList<ItemDefinition> &KMMItemTable() {
    static const QList<ItemDefinition> table = {
        {QStringLiteral("ToolType"), 0},         {QStringLiteral("現在日時"), 19},
        {QStringLiteral("現在時間"), 8},         {QStringLiteral("検出時刻"), 8},
        {QStringLiteral("報番号"), 4},           {QStringLiteral("推定震度"), 3},
        {QStringLiteral("検出都道府県の数"), 2}, {QStringLiteral("検出都道府県リスト"), 52},
        {QStringLiteral("メイン画像URL"), 23},   {QStringLiteral("<半角空白>"), 1},
        {QStringLiteral("<全角空白>"), 1},       {QStringLiteral("<コンマ>"), 1},
        {QStringLiteral("<改行>"), 1},
    };
    return table;
}

ItemValues CountBaseList() {
    return widthList(EEWItemTable());
}

ItemValues CountBaseKMMList() {
    return widthList(KMMItemTable());
}

// The names must equal those in both item tables, or a separator would have a value but no width.
const QList<SeparatorToken> &SeparatorTokens() {
    static const QList<SeparatorToken> tokens = {
        {QStringLiteral("<半角空白>"), QStringLiteral(" ")},
        {QStringLiteral("<全角空白>"), QStringLiteral("\u3000")},
        {QStringLiteral("<コンマ>"), QStringLiteral(",")},
        {QStringLiteral("<改行>"), QStringLiteral("\r\n")},
    };
    return tokens;
}

// Separators become ordinary items, so a template entry such as "<改行>" is resolved by the same
// lookup as a report value.
void AppendSeparatorTokens(ItemValues &items) {
    for (const SeparatorToken &token : SeparatorTokens())
        items.append(token.name, token.value);
}

// The position in the list is the record's accuracy index, so index 0 gives "グリッドサーチ法（高）".
// Inserting or sorting entries would give records the wrong names.
const QStringList &AccuracyNames() {
    static const QStringList names = {
        QStringLiteral("グリッドサーチ法（高）"),
        QStringLiteral("テリトリー法（中）"),
        QStringLiteral("警報"),
        QStringLiteral("キャンセル報"),
        QStringLiteral("レベル法（低）"),
    };
    return names;
}

// Has an order of its own, independent of the builders. ToolType and the separator tokens are left
// out; all the other names of the EEW table appear.
const QStringList &EEWOfferedItems() {
    static const QStringList items = {
        QStringLiteral("現在日時"),         QStringLiteral("現在時間"),
        QStringLiteral("地震 ID"),          QStringLiteral("報番号"),
        QStringLiteral("最終報"),           QStringLiteral("発表時刻"),
        QStringLiteral("受信時刻"),         QStringLiteral("地震発生時刻"),
        QStringLiteral("震央地名"),         QStringLiteral("震央コード"),
        QStringLiteral("震源の緯度・経度"), QStringLiteral("マグニチュード"),
        QStringLiteral("震源の深さ"),       QStringLiteral("現在地の予想震度"),
        QStringLiteral("最大震度"),         QStringLiteral("P波の猶予時間"),
        QStringLiteral("S波の猶予時間"),    QStringLiteral("精度"),
        QStringLiteral("EEW確度"),          QStringLiteral("現在地の警報"),
        QStringLiteral("警報地域の数"),     QStringLiteral("計算結果"),
        QStringLiteral("震源地図URL"),      QStringLiteral("メイン画像URL"),
    };
    return items;
}

// Leaves out ToolType and the separators, like the EEW list.
const QStringList &KMMOfferedItems() {
    static const QStringList items = {
        QStringLiteral("現在日時"),           QStringLiteral("現在時間"),
        QStringLiteral("検出時刻"),           QStringLiteral("報番号"),
        QStringLiteral("推定震度"),           QStringLiteral("検出都道府県の数"),
        QStringLiteral("検出都道府県リスト"), QStringLiteral("メイン画像URL"),
    };
    return items;
}
