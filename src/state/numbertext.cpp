/*
 * Numbers as text: written with a sign blank, read leniently from a text's start, rounded halves
 * to even, and parsed whole within a range.
 */
#include "state/numbertext.h"

#include <cmath>

QString numberWithSign(int64_t value)
{
    return value < 0 ? QString::number(value) : u' ' + QString::number(value);
}

double leadingNumber(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    const qsizetype start = i;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        ++i;
    bool digits = false;
    // isDigit also takes digits of other scripts; only ASCII ones are read.
    while (i < text.size() && text[i].isDigit() && text[i].unicode() < 128) {
        ++i;
        digits = true;
    }
    if (i < text.size() && text[i] == u'.') {
        ++i;
        while (i < text.size() && text[i].isDigit() && text[i].unicode() < 128) {
            ++i;
            digits = true;
        }
    }
    if (!digits)
        return 0;
    // The slice keeps its sign: " -3.5x" gives -3.5, while a lone "-" or "." gives 0 above.
    return text.mid(start, i - start).toString().toDouble();
}

int64_t roundHalfEven(double value)
{
    return static_cast<int64_t>(std::nearbyint(value)); // the default mode rounds halves to even
}

std::optional<int64_t> parseWholeNumber(QStringView text, int64_t min, int64_t max)
{
    const QStringView t = text.trimmed();
    // Twenty characters hold any 64-bit number with its sign, so a longer text is refused before
    // parsing.
    if (t.isEmpty() || t.size() > 20)
        return std::nullopt;
    bool ok = false;
    const qlonglong v = t.toLongLong(&ok, 10);
    if (!ok || v < min || v > max)
        return std::nullopt;
    return v;
}
