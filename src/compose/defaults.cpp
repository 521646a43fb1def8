/*
 * Supplies fixed sample records and starting templates; only the map URL is put together at run
 * time.
 */
#include "compose/defaults.h"

#include "buildsettings.h"

// The fields stand in the order MakeList cuts them, from the tool type to the certainty 98.
QString EEWSampleRecord() {
    return QStringLiteral("0,20140413181612,7,1,20140413181702,20140413224802,20140413224902,"
                          "福島県沖,289,37.30N 141.20E,5.1,60,1.8,3,80.5,153.2,0,123456789,"
                          "正常,0001,98");
}

// The sixth field packs five groups of six characters, so the example also shows the "…" of
// GetPrefListText.
QString KMMSampleRecord() {
    return QStringLiteral("5,20140417210548,1,2.5,7,220325210154250083300003220325,0001");
}

QString DefaultEEWTemplateStored() {
    return QStringLiteral(
        "[[緊急地震速報]],現在時間,[現在],<改行>,報番号,最終報,<全角空白>,警報地域の数,<改行>,"
        "[発生：],地震発生時刻,<改行>,[震源：],震央地名,<全角空白>,震源の緯度・経度,<全角空白>,"
        "震源の深さ,<改行>,[規模：],[M],マグニチュード,<全角空白>,[最大],最大震度,<改行>,"
        "[予想：],現在地の予想震度,<全角空白>,S波の猶予時間,<全角空白>,現在地の警報,"
        "メイン画像URL,");
}

QString DefaultKMMTemplateStored() {
    return QStringLiteral(
        "[[強震モニタ監視]],現在時間,[現在],<改行>,報番号,<全角空白>,[検出：],検出時刻,<改行>,"
        "[推定震度：],推定震度,<改行>,検出都道府県の数,[都道府県で検出],<改行>,"
        "検出都道府県リスト,メイン画像URL,");
}

// The "LatLon" in the query must stay: mapUrl replaces it with the position.
QString DefaultGoogleMapsURL(const QString &mapsHost) {
    return QStringLiteral("https://") + mapsHost +
           QStringLiteral("/maps?t=k&ll=36.0,136.0&q=LatLon&z=5");
}

QString DefaultGoogleMapsURL() {
    return DefaultGoogleMapsURL(QString::fromUtf8(BuildSettings::MapsHost));
}
