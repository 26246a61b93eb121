/*
 * Spells out each Edit item as a search-and-change loop over 1-based positions, built on small
 * helpers that behave like string functions counting from 1 (InStr, Mid, Left, LTrim, Space and
 * the Mid statement). Each item function takes its working text by value and returns the result.
 * After every change it searches again, either from the start or from a position moved past the
 * spot it just edited. Several of them append two spaces first, so that looking ahead near the end
 * stays inside the string. markup instead edits a MarkedText in place and erases from its bits
 * vector whatever it removes from the text.
 */
#include "slowreference.h"

#include <algorithm>

namespace {

// 1-based position of f in s at start or later, 0 when there is none.
qsizetype InStr(qsizetype start, const QString &s, const QString &f)
{
    // A start past the end gives 0 rather than an error. Otherwise InStr(1, "ab\r\n", "\r\n")
    // searches from index 0, finds index 2 and returns 3.
    if (start > s.size())
        return 0;
    const qsizetype i = s.indexOf(f, start - 1);
    return i < 0 ? 0 : i + 1;
}

QString Mid(const QString &s, qsizetype start, qsizetype length = -1)
{
    // A start of size + 1 or more gives an empty string; a length of -1 takes the rest of the
    // string.
    if (start > s.size())
        return {};
    return s.mid(start - 1, length);
}

QString Left(const QString &s, qsizetype n)
{
    return s.left(n);
}

QString LTrim(const QString &s)
{
    qsizetype k = 0;
    // Only the plain space is stripped; tabs and other blanks stay.
    while (k < s.size() && s[k] == u' ')
        ++k;
    return s.mid(k);
}

QString Space(qsizetype n)
{
    return QString(n, u' ');
}

// The Mid statement: characters overwritten in place from 1-based start.
void MidSet(QString &s, qsizetype start, const QString &with)
{
    // Stops at the end of s, so the string never grows; characters of with that fall past the end
    // are dropped.
    for (qsizetype k = 0; k < with.size() && start - 1 + k < s.size(); ++k)
        s[start - 1 + k] = with[k];
}

const QString kCrLf = QStringLiteral("\r\n");
const QString kLf = QStringLiteral("\n");

} // namespace

namespace slow {

QString removeLineEnds(QString w)
{
    // The first pass turns each CRLF into one space unless the character before is one of . > » "
    // or the character after is one of < « ". Either way the search goes on from p + 1, past the
    // space or the CR.
    qsizetype s = 1;
    for (;;) {
        const qsizetype p = InStr(s, w, kCrLf);
        if (p == 0)
            break;
        // A CRLF at the very start has no character before it, so only the character after can
        // keep it.
        const QString b = p > 1 ? Mid(w, p - 1, 1) : QString();
        const QString a = Mid(w, p + 2, 1);
        const bool kept = b == u"." || b == u">" || b == u"»" || b == u"\"" || a == u"<" ||
                          a == u"«" || a == u"\"";
        if (!kept)
            w = Left(w, p - 1) + u' ' + Mid(w, p + 2);
        s = p + 1;
    }
    // The second pass handles LF alone. An LF left from a kept CRLF has a CR before it, so the b
    // == "\r" test keeps it.
    s = 1;
    for (;;) {
        const qsizetype p = InStr(s, w, kLf);
        if (p == 0)
            break;
        const QString b = p > 1 ? Mid(w, p - 1, 1) : QString();
        const QString a = Mid(w, p + 1, 1);
        const bool kept = b == u"." || b == u">" || b == u"»" || b == u"\"" || b == u"\r" ||
                          a == u"<" || a == u"«" || a == u"\"";
        if (!kept)
            w = Left(w, p - 1) + u' ' + Mid(w, p + 1);
        s = p + 1;
    }
    return w;
}

QString removeLineBreaks(QString w)
{
    // Deletes every CR and then every LF without putting a space in their place, searching again
    // from position 1 after each deletion.
    w += QStringLiteral("  ");
    for (qsizetype p; (p = InStr(1, w, QStringLiteral("\r"))) != 0;)
        w = Left(w, p - 1) + Mid(w, p + 1);
    for (qsizetype p; (p = InStr(1, w, kLf)) != 0;)
        w = Left(w, p - 1) + Mid(w, p + 1);
    return w;
}

// At each hit of f, a run of dots after the hit's first character moves p along it, and a line end
// right after stops the break. For f "." on "Uno. Due. ", p = 4 gives "Uno.\r\nDue. ", and the
// next hit at 11 gives "Uno.\r\nDue.\r\n" once LTrim has eaten the space.
QString breakLinesAfter(QString w, const QString &f)
{
    qsizetype s = 1;
    for (;;) {
        qsizetype p = InStr(s, w, f);
        if (p == 0)
            break;
        for (;;) {
            const qsizetype q = p + 1;
            if (Mid(w, q, 2) == kCrLf || Mid(w, q, 1) == kLf)
                break;
            if (Mid(w, q, 1) == u".") {
                ++p;
                continue;
            }
            // kept is the 1-based position of the last character of the hit, so Left(w, kept) ends
            // just after f.
            qsizetype kept = p + f.size() - 1;
            if (kept < w.size() && w[kept - 1].isHighSurrogate() && w[kept].isLowSurrogate())
                ++kept; // never between the halves of a character
            w = Left(w, kept) + kCrLf + LTrim(Mid(w, kept + 1));
            break;
        }
        s = p + 1;
    }
    return w;
}

QString collapseSpaces(QString w)
{
    // Each pass deletes the first space of the first pair, so "a   b" becomes "a  b" and then "a
    // b".
    for (qsizetype p; (p = InStr(1, w, QStringLiteral("  "))) != 0;)
        w = Left(w, p - 1) + Mid(w, p + 1);
    return w;
}

QString indentLines(QString w, int64_t n)
{
    // A negative count is treated as 0, which inserts nothing.
    n = std::max<int64_t>(n, 0);
    w += QStringLiteral("  ");
    qsizetype s = 1;
    for (;;) {
        const qsizetype p = InStr(s, w, kLf);
        if (p == 0)
            break;
        w = Left(w, p) + Space(n) + Mid(w, p + 1);
        // Skips the n spaces just inserted. Text before the first LF is never indented, so
        // "uno\r\ndue" with n = 3 gives "uno\r\n   due".
        s = p + n + 1;
    }
    return w;
}

QString unindentLines(QString w)
{
    w += QStringLiteral("  ");
    QString done;
    // Each LF followed by a space moves everything up to and including that LF into done, and the
    // rest loses its leading spaces. w shrinks as it goes, so the search can start again at 1. The
    // first line keeps its indent.
    for (qsizetype p; (p = InStr(1, w, QStringLiteral("\n "))) != 0;) {
        done += Left(w, p);
        w = LTrim(Mid(w, p + 2));
    }
    return done + w;
}

QString doubleLineEnds(QString w)
{
    w += QStringLiteral("  ");
    qsizetype s = 1;
    for (;;) {
        qsizetype p = InStr(s, w, kCrLf);
        if (p == 0)
            break;
        // p moves to the last CRLF of a run, and one more CRLF goes in before it, so a run of k
        // line ends becomes k + 1. For example "b\r\nc" becomes "b\r\n\r\nc".
        while (Mid(w, p + 2, 2) == kCrLf)
            p += 2;
        w = Left(w, p - 1) + kCrLf + Mid(w, p);
        // p + 3 is the LF of the original CRLF, which now sits after the inserted one, so the next
        // search starts beyond the pair.
        s = p + 3;
    }
    return w;
}

QString collapseLineEnds(QString w)
{
    // Each pass drops the first CRLF of a doubled pair, so any run of CRLFs ends up as one. The
    // second loop does the same for texts with LF only.
    for (qsizetype p; (p = InStr(1, w, QStringLiteral("\r\n\r\n"))) != 0;)
        w = Left(w, p - 1) + Mid(w, p + 2);
    for (qsizetype p; (p = InStr(1, w, QStringLiteral("\n\n"))) != 0;)
        w = Left(w, p - 1) + Mid(w, p + 1);
    return w;
}

QString capitaliseLines(QString w)
{
    // With the two spaces appended an LF is never the last character, so Mid below always returns
    // one character.
    w += QStringLiteral("  ");
    qsizetype s = 1;
    for (;;) {
        const qsizetype p = InStr(s, w, kLf);
        if (p == 0)
            break;
        qsizetype q = p;
        for (;;) {
            const QString c = Mid(w, q + 1, 1);
            // Anything below 'A' (spaces, digits, punctuation, CR, LF) is skipped. If a line has
            // no such letter, the scan runs on into the following line.
            if (c[0].unicode() >= 65) {
                MidSet(w, q + 1, QString(c[0].toUpper()));
                break;
            }
            ++q;
            if (!(q < w.size()))
                break;
        }
        // Resumes the LF search just after the character that was capitalised.
        s = q + 2;
    }
    return w;
}

std::optional<QString> numberVerses(QString w, int64_t every)
{
    w += QStringLiteral("  ");
    int64_t counter = 1;
    qsizetype s = 1;
    for (;;) {
        qsizetype p = InStr(s, w, kLf);
        if (p == 0)
            break;
        // An LF followed by a CR counts as one line end, and the number is written after the CR.
        if (Mid(w, p + 1, 1) == u"\r")
            ++p;
        ++counter;
        if (counter % every == 0) {
            const QString d = QString::number(counter);
            // The number may only cover spaces; if the line has too few, the whole item fails and
            // returns no text.
            if (Mid(w, p + 1, d.size()) != Space(d.size()))
                return std::nullopt;
            MidSet(w, p + 1, d);
        }
        s = p + 1;
    }
    return w;
}

QString convertDosAccents(QString w)
{
    const char16_t table[6][2] = {{0x2014, 0x00F9}, {0x2026, 0x00E0}, {0x008D, 0x00EC},
                                  {0x0160, 0x00E8}, {0x2022, 0x00F2}, {0x201A, 0x00E9}};
    // Each pair swaps one character for one other, so the length never changes and overwriting in
    // place is enough.
    for (const auto &row : table) {
        const QString found{QChar(row[0])};
        qsizetype s = 1;
        for (;;) {
            const qsizetype p = InStr(s, w, found);
            if (p == 0)
                break;
            MidSet(w, p, QString(QChar(row[1])));
            s = p + 1;
        }
    }
    return w;
}

namespace {

// The control's Find: case ignored, a start below 0 counts as 0, -1 when there is no hit.
int32_t find(const QString &text, const QString &what, int32_t start)
{
    // A start below 0 counts as 0, and a start at or past the end finds nothing.
    start = std::max(start, 0);
    if (start >= text.size())
        return -1;
    return static_cast<int32_t>(text.indexOf(what, start, Qt::CaseInsensitive));
}

// ShowCaretAt's clamp.
int32_t caretAt(const QString &text, int32_t pos)
{
    if (pos <= 0)
        return 0;
    const auto length = static_cast<int32_t>(text.size());
    // For a text of length 10, a pos of 9 becomes 8, and pos 8 stays 8.
    return pos > length - 3 ? std::max(length - 2, 0) : pos;
}

} // namespace

void markup(MarkedText &t, int32_t start, int32_t endPos, bool transform)
{
    int32_t s = start;
    for (;;) {
        const int32_t p = find(t.text, QStringLiteral("<"), s);
        if (p == -1 || p > endPos)
            break;
        const int32_t q = find(t.text, QStringLiteral(">"), p);
        if (q > 0) {
            int kind = 0;
            if (transform) {
                const QString two = t.text.mid(p, 2).toUpper();
                kind = two == u"<B" ? 1 : two == u"<U" ? 2 : two == u"<I" ? 3 : 0;
            }
            int32_t caret = caretAt(t.text, p);
            // The deleted length is capped so the removal stays inside the text when the caret
            // clamp has moved it.
            int32_t length = std::min<int32_t>(q - p + 1, t.text.size() - caret);
            t.text.remove(caret, length);
            t.bits.erase(t.bits.begin() + caret, t.bits.begin() + caret + length);
            if (kind != 0) {
                const int32_t e = find(t.text, QStringLiteral("</"), p);
                caret = caretAt(t.text, p);
                // When no "</" follows, e is -1, the clamp gives 0 and nothing is formatted.
                length = std::clamp<int32_t>(e - p, 0, t.text.size() - caret);
                for (int32_t k = caret; k < caret + length; ++k)
                    t.bits[k] |= uint8_t(1 << (kind - 1));
            }
            s = p; // the character that followed the tag is looked at too
        } else {
            // A '<' with no '>' after it stays, and the search goes on just past it.
            s = p + 1;
        }
        if (s > endPos)
            break;
    }
}

} // namespace slow
