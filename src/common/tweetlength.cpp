#include "common/tweetlength.h"

int CountTweetLength(const QString &text) {
    return int(text.size());
}
