#pragma once

#include <QString>
#include <QStringView>

// The longest server text a log line, the panel, a row or a tooltip shows.
constexpr qsizetype MaxServerTextLength = 300;

// Whatever a server said (an error message, a status line, a name, an answer
// quoted in a failure), fit to be logged or shown: one line of at most
// maxLength characters, cut with "…"; tokens, passwords and signatures
// masked as in the access log (MaskSecrets); control characters (CR, LF,
// ESC, BEL, BS...) turned into spaces and direction overrides removed, so
// that it can neither forge a line nor make one read otherwise. A text of
// megabytes costs no more than a short one: only its beginning is looked at.
QString ServerText(QStringView text, qsizetype maxLength = MaxServerTextLength);

// ServerText of why something failed; never empty, so that a failure whose
// words were all control characters is still told as one.
QString FailureText(QStringView text);
