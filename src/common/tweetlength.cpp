/*
 * Both functions share one count, so the 140 threshold is in UTF-16 units.
 */
#include "common/tweetlength.h"

int CountTweetLength(const QString &text) {
    return int(text.size());
}

bool NeedsBigPost(const QString &text) {
    return CountTweetLength(text) >= 140;
}
