#include "editing/lineends.h"

#include "editing/textsplice.h"

namespace {

constexpr QChar kCr = u'\r';
constexpr QChar kLf = u'\n';
constexpr QChar kGuillemetOpen = QChar(0x00AB);
constexpr QChar kGuillemetClose = QChar(0x00BB);

bool endsSentence(QChar c)
{
    return c == u'.' || c == u'>' || c == kGuillemetClose || c == u'"';
}

bool opensQuote(QChar c)
{
    return c == u'<' || c == kGuillemetOpen || c == u'"';
}

bool crLfAt(QStringView text, qsizetype i)
{
    return i + 1 < text.size() && text[i] == kCr && text[i + 1] == kLf;
}

} // namespace

QString removeLineEnds(const QString &work, EditProgress &progress)
{
    // First pass: the character before a pair is the one already written (it may be a space
    // that replaced the pair before); the one after is still the original's.
    QString joined;
    joined.reserve(work.size());
    const qsizetype n = work.size();
    for (qsizetype i = 0; i < n;) {
        if (crLfAt(work, i)) {
            progress.hit(joined.size() + 1, joined.size() + (n - i));
            const bool kept = (!joined.isEmpty() && endsSentence(joined.back())) ||
                              (i + 2 < n && opensQuote(work[i + 2]));
            joined += kept ? QStringView(u"\r\n") : QStringView(u" ");
            i += 2;
        } else {
            joined += work[i++];
        }
    }
    progress.restart();
    // Second pass: replacing an LF keeps every length, so the text changes in place.
    const qsizetype m = joined.size();
    QChar *d = joined.data();
    for (qsizetype i = 0; i < m; ++i) {
        if (d[i] != kLf)
            continue;
        progress.hit(i + 1, m);
        const bool kept = (i > 0 && (endsSentence(d[i - 1]) || d[i - 1] == kCr)) ||
                          (i + 1 < m && opensQuote(d[i + 1]));
        if (!kept)
            d[i] = u' ';
    }
    return joined;
}

QString removeLineBreaks(const QString &work, EditProgress &progress)
{
    // All CRs go first, then all LFs: deleting either makes no new one of the other.
    QString out;
    out.reserve(work.size() + 2);
    progress.restart();
    for (const QChar c : work) {
        if (c == kCr || c == kLf)
            progress.hit(out.size() + 1, work.size() + 2);
        else
            out += c;
    }
    return out + QStringLiteral("  ");
}

QString breakLinesAfter(const QString &work, const QString &after, EditProgress &progress)
{
    if (after.isEmpty() || after == u"\n")
        return work;
    TextSplice text(work);
    const qsizetype width = after.size();
    for (qsizetype s = 0;;) {
        qsizetype p = text.find(after, s);
        if (p < 0)
            break;
        progress.hit(p + 1, text.size());
        for (;;) {
            const qsizetype q = p + 1;
            if ((text.at(q) == kCr && text.at(q + 1) == kLf) || text.at(q) == kLf)
                break;
            if (text.at(q) == u'.') {
                ++p; // a run of periods is stepped over, whatever the characters looked for
                continue;
            }
            text.writeTo(std::min(p + width, text.size()));
            text.insert(u"\r\n");
            text.dropSpaces();
            break;
        }
        s = p + 1;
    }
    return text.take();
}

QString doubleLineEnds(const QString &work, EditProgress &progress)
{
    const QString in = work + QStringLiteral("  ");
    QString out;
    out.reserve(in.size() + in.size() / 16);
    const qsizetype n = in.size();
    for (qsizetype i = 0; i < n;) {
        if (!crLfAt(in, i)) {
            out += in[i++];
            continue;
        }
        qsizetype last = i;
        while (crLfAt(in, last + 2))
            last += 2;
        progress.hit(out.size() + (last - i) + 1, out.size() + (n - i));
        for (qsizetype k = i; k <= last; k += 2)
            out += QStringView(u"\r\n");
        out += QStringView(u"\r\n");
        i = last + 2;
    }
    return out;
}

QString collapseLineEnds(const QString &work, EditProgress &progress)
{
    // Deleting the first pair of the leftmost CR LF CR LF never makes a new one before it, so
    // the repeated search from the start ends with one pair left of every run.
    QString pairs;
    pairs.reserve(work.size());
    const qsizetype n = work.size();
    for (qsizetype i = 0; i < n;) {
        if (!crLfAt(work, i)) {
            pairs += work[i++];
            continue;
        }
        qsizetype last = i;
        while (crLfAt(work, last + 2)) {
            progress.hit(pairs.size() + 1, pairs.size() + (n - last));
            last += 2;
        }
        pairs += QStringView(u"\r\n");
        i = last + 2;
    }
    progress.restart();
    QString out;
    out.reserve(pairs.size());
    for (qsizetype i = 0; i < pairs.size(); ++i) {
        if (pairs[i] == kLf && !out.isEmpty() && out.back() == kLf) {
            progress.hit(out.size(), out.size() + (pairs.size() - i));
            continue;
        }
        out += pairs[i];
    }
    return out;
}
