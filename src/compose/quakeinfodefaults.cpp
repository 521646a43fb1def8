#include "compose/quakeinfodefaults.h"

QString QuakeInfoSampleRecord() {
    // The example message of the P2P地震情報 JSON API v2 documentation
    // (p2pquake/epsp-specifications, json-api-v2.yaml; MIT License,
    // Copyright (c) 2018 takuya (P2PQuake)) as the feed turns it into a record.
    return QStringLiteral("8,5ee1681202add671a1e1ae39,DetailScale,None,20190826205700,"
                          "20190826205300,宮古島近海,24.4N 125.2E,4.0,50,10,None,Unknown,2,"
                          "沖縄県:宮古島市城辺福北;沖縄県:宮古島市伊良部長浜,");
}

QString DefaultQuakeInfoTemplateStored() {
    return QStringLiteral(
        "[[地震情報]],情報の種類,訂正,<改行>,[発生：],地震発生時刻,<改行>,[震源：],震央地名,"
        "<全角空白>,[M],マグニチュード,<全角空白>,[深さ],震源の深さ,<改行>,[最大震度],最大震度,"
        "<改行>,最大震度の地域,<改行>,津波,<改行>,[出典: 気象庁],");
}
