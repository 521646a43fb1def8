#pragma once

#include <QString>

// The text of the manual post box as it is posted: line breaks as CR LF, so
// that each counts 2, as in the tweets the templates make.
QString ManualPostText(const QString &plainText);

// "文字数: N / 140" under the box.
QString ManualPostCaption(int length);

// How the post button sends a text: not at all when it is empty (the service
// refuses an empty status in a way that reads as a lost authorization), as a
// multipart body from 140 code units on, as a form below that.
enum class ManualPostRoute { Nothing, Form, Multipart };
ManualPostRoute ManualPostRouteFor(const QString &text);

// The log panel's notice when the post button finds no text to post.
QString EmptyManualPostNotice();
