#include "editing/lineends.h"

#include "editing/textsplice.h"
#include "host/bigbuffer.h"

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
    const qsizetype n = work.size();
    const QChar *in = work.constData();
    QString joined(n, Qt::Uninitialized);
    QChar *out = joined.data();
    qsizetype k = 0;
    for (qsizetype i = 0; i < n;) {
        if (in[i] == kCr && i + 1 < n && in[i + 1] == kLf) {
            progress.hit(k + 1, k + (n - i));
            const bool kept =
                (k > 0 && endsSentence(out[k - 1])) || (i + 2 < n && opensQuote(in[i + 2]));
            if (kept) {
                out[k++] = kCr;
                out[k++] = kLf;
            } else {
                out[k++] = u' ';
            }
            i += 2;
        } else {
            out[k++] = in[i++];
        }
    }
    joined.truncate(k);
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

QString removeLineBreaks(QString work, EditProgress &progress)
{
    // All CRs go first, then all LFs: deleting either makes no new one of the other. The text
    // only shrinks: a book the caller gave up is changed where it lies, not copied.
    const qsizetype n = work.size();
    QString removed;
    const QChar *in;
    if (work.isDetached()) {
        removed = std::move(work);
        in = removed.constData();
    } else {
        removed = QString(n + 2, Qt::Uninitialized);
        host::preferHugePages(removed.data(), removed.size() * qsizetype(sizeof(QChar)));
        in = work.constData();
    }
    QChar *out = removed.data();
    qsizetype k = 0;
    progress.restart();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = in[i];
        if (c == kCr || c == kLf)
            progress.hit(k + 1, k + (n - i) + 2);
        else
            out[k++] = c;
    }
    removed.resize(k + 2);
    out = removed.data();
    out[k] = u' ';
    out[k + 1] = u' ';
    return removed;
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
            qsizetype at = std::min(p + width, text.size());
            // The line end goes after a whole character, never between the halves of a pair.
            if (text.at(at - 1).isHighSurrogate() && text.at(at).isLowSurrogate())
                ++at;
            text.writeTo(at);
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
    qsizetype from = 0;
    for (qsizetype i; (i = in.indexOf(u"\r\n", from)) >= 0;) {
        out += QStringView(in).mid(from, i - from);
        qsizetype last = i;
        while (crLfAt(in, last + 2))
            last += 2;
        progress.hit(out.size() + (last - i) + 1, out.size() + (n - i));
        for (qsizetype k = i; k <= last; k += 2)
            out += QStringView(u"\r\n");
        out += QStringView(u"\r\n");
        from = last + 2;
    }
    out += QStringView(in).mid(from);
    return out;
}

QString collapseLineEnds(const QString &work, EditProgress &progress)
{
    // Deleting the first pair of the leftmost CR LF CR LF never makes a new one before it, so
    // the repeated search from the start ends with one pair left of every run.
    const qsizetype n = work.size();
    const QChar *in = work.constData();
    QString pairs(n, Qt::Uninitialized);
    QChar *out = pairs.data();
    qsizetype k = 0;
    for (qsizetype i = 0; i < n;) {
        if (!(in[i] == kCr && i + 1 < n && in[i + 1] == kLf)) {
            out[k++] = in[i++];
            continue;
        }
        qsizetype last = i;
        while (crLfAt(work, last + 2)) {
            progress.hit(k + 1, k + (n - last));
            last += 2;
        }
        out[k++] = kCr;
        out[k++] = kLf;
        i = last + 2;
    }
    pairs.truncate(k);
    progress.restart();
    // Then runs of LFs, in place: the text only gets shorter.
    QChar *d = pairs.data();
    qsizetype w = 0;
    for (qsizetype i = 0; i < k; ++i) {
        if (d[i] == kLf && w > 0 && d[w - 1] == kLf) {
            progress.hit(w, w + (k - i));
            continue;
        }
        d[w++] = d[i];
    }
    pairs.truncate(w);
    return pairs;
}
