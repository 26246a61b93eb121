/*
 * Applies the Edit menu's space, case, verse and accent items to a copy of the working text, never
 * to work itself. Each function either copies the kept stretches into a new string or changes
 * characters of a detached copy through its data pointer. indentLines, unindentLines,
 * capitaliseLines and numberVerses first append two spaces; the others do not. All but the two
 * case functions report to progress.hit as they go.
 */
#include "editing/spacecase.h"

#include <array>
#include <limits>
#include <utility>

namespace {

constexpr QChar kCr = u'\r';
constexpr QChar kLf = u'\n';

// The editor counts positions in 32 bits.
constexpr int64_t kMaxTextLength = std::numeric_limits<int32_t>::max() / 2;

} // namespace

QString collapseSpaces(const QString &work, EditProgress &progress)
{
    const qsizetype n = work.size();
    const QChar *in = work.constData();
    QString out(n, Qt::Uninitialized);
    QChar *d = out.data();
    qsizetype k = 0;
    for (qsizetype i = 0; i < n; ++i) {
        // A space is dropped when the last character written is already a space, so each run keeps
        // its first space, a leading run too: "a   b" gives "a b". k never passes i, so the n
        // characters of room always suffice.
        if (in[i] == u' ' && k > 0 && d[k - 1] == u' ') {
            progress.hit(k, k + (n - i));
            continue;
        }
        d[k++] = in[i];
    }
    out.truncate(k);
    return out;
}

std::optional<QString> indentLines(const QString &work, int64_t count, EditProgress &progress)
{
    const QString in = work + QStringLiteral("  ");
    if (count <= 0)
        return in;
    const int64_t lines = in.count(kLf);
    // The lines * count added spaces must not take the text past kMaxTextLength, and dividing
    // keeps the test itself from overflowing. With 1000 characters and 10 line ends, any count
    // above 107374082 is refused; with no line end, any count passes.
    if (lines > 0 && count > (kMaxTextLength - in.size()) / lines)
        return std::nullopt;
    const QString spaces(static_cast<qsizetype>(count), u' ');
    QString out;
    out.reserve(in.size() + lines * count);
    qsizetype from = 0;
    for (qsizetype lf; (lf = in.indexOf(kLf, from)) >= 0; from = lf + 1) {
        out += QStringView(in).mid(from, lf + 1 - from);
        progress.hit(out.size(), out.size() + (in.size() - from));
        out += spaces;
    }
    out += QStringView(in).mid(from);
    return out;
}

QString unindentLines(const QString &work, EditProgress &progress)
{
    const QString in = work + QStringLiteral("  ");
    QString out;
    out.reserve(in.size());
    qsizetype from = 0;
    // Every space after a line end is skipped, including a line holding only spaces and the two
    // appended after a final LF: "a\n" becomes "a\n  " and then "a\n" again.
    for (qsizetype lf; (lf = in.indexOf(kLf, from)) >= 0;) {
        out += QStringView(in).mid(from, lf + 1 - from);
        from = lf + 1;
        if (from < in.size() && in[from] == u' ') {
            while (from < in.size() && in[from] == u' ')
                ++from;
            progress.hit(out.size(), out.size() + (in.size() - from));
        }
    }
    out += QStringView(in).mid(from);
    return out;
}

QString upperCaseAll(const QString &work)
{
    return work.toUpper();
}

QString lowerCaseAll(const QString &work)
{
    return work.toLower();
}

QString capitaliseLines(const QString &work, EditProgress &progress)
{
    QString out = work + QStringLiteral("  ");
    const qsizetype n = out.size();
    QChar *d = out.data();
    qsizetype i = 0;
    // From each LF the scan passes over every code below 65, later line ends included, so a blank
    // line gets no capital of its own: in "x\n\n 1b" only b is raised. The first line has no LF
    // before it and is never touched.
    while (i < n) {
        const qsizetype lf = QStringView(d + i, n - i).indexOf(kLf);
        if (lf < 0)
            break;
        qsizetype q = i + lf;
        progress.hit(q + 1, n);
        // Everything below 'A' is stepped over, line ends included.
        ++q;
        while (q < n && d[q].unicode() < 65)
            ++q;
        if (q < n)
            d[q] = d[q].toUpper();
        i = q + 1;
    }
    return out;
}

std::optional<QString> numberVerses(const QString &work, int64_t every, EditProgress &progress)
{
    QString out = work + QStringLiteral("  ");
    const qsizetype n = out.size();
    const int64_t step = every < 0 ? -every : every;
    QChar *d = out.data();
    int64_t counter = 1;
    for (qsizetype from = 0;;) {
        qsizetype p = out.indexOf(kLf, from);
        if (p < 0)
            break;
        if (p + 1 < n && d[p + 1] == kCr)
            ++p; // an empty line: its number would go over its line end, and is refused
        ++counter;
        progress.hit(p + 1, n);
        if (step != 0 && counter % step == 0) {
            const QString digits = QString::number(counter);
            if (p + 1 + digits.size() > n)
                return std::nullopt;
            for (qsizetype k = 0; k < digits.size(); ++k) {
                if (d[p + 1 + k] != u' ')
                    return std::nullopt;
            }
            for (qsizetype k = 0; k < digits.size(); ++k)
                d[p + 1 + k] = digits[k];
        }
        from = p + 1;
    }
    return out;
}

QString convertDosAccents(const QString &work, EditProgress &progress)
{
    static constexpr std::array<std::pair<char16_t, char16_t>, 6> kAccents{{
        {0x2014, 0x00F9}, // em dash -> ù
        {0x2026, 0x00E0}, // ellipsis -> à
        {0x008D, 0x00EC}, // 141 -> ì
        {0x0160, 0x00E8}, // S caron -> è
        {0x2022, 0x00F2}, // bullet -> ò
        {0x201A, 0x00E9}, // low quotation mark -> é
    }};
    // No letter put in is looked for by a later row, so one pass gives what six passes give.
    QString out = work;
    QChar *d = out.data();
    const qsizetype n = out.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = d[i].unicode();
        // 0x008D is the lowest code in the table, so anything below it cannot match.
        if (c < 0x008D)
            continue;
        for (const auto &[found, letter] : kAccents) {
            if (c == found) {
                d[i] = QChar(letter);
                progress.hit(i + 1, n);
                break;
            }
        }
    }
    return out;
}
