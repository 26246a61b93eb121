#include "documents/sidecar.h"

#include "core/vbnumber.h"

#include <cmath>
#include <limits>

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kReferencesFind = QStringLiteral("* RIFERIMENTI PAGINE *");
constexpr int kMaxIndex = 200;
constexpr int kMaxPages = 2000;

struct Damaged {};

QString trimBlanks(const QString &s)
{
    qsizetype from = 0, to = s.size();
    while (from < to && s[from] == u' ')
        ++from;
    while (to > from && s[to - 1] == u' ')
        --to;
    return s.mid(from, to - from);
}

template <typename T>
T wholeValue(const QString &field)
{
    const double v = static_cast<double>(roundHalfEven(leadingNumber(field)));
    if (!std::isfinite(v) || v < std::numeric_limits<T>::min() || v > std::numeric_limits<T>::max())
        throw Damaged{};
    return static_cast<T>(v);
}

int readIndex(AppState &state, QString section)
{
    // The marker's first character stays behind; the entries start after its line end.
    const qsizetype eol = section.indexOf(kCrLf, 2);
    if (eol < 0)
        return -1;
    QString s = section.mid(eol + 2) + kCrLf;
    clearIndexItem(state);
    int n = 0;
    for (qsizetype k = s.indexOf(kCrLf, 2); k >= 0; k = s.indexOf(kCrLf, 2)) {
        const QString line = s.left(k);
        if (line.contains(QStringLiteral("Pag"))) {
            if (++n > kMaxIndex)
                throw Damaged{};
            state.IndexItem[n] = line;
        }
        s = s.mid(k + 2);
    }
    return n;
}

void readReferences(AppState &state, const QString &section)
{
    const qsizetype star = section.indexOf(u'*', 2);
    if (star < 0)
        return;
    QString s = trimBlanks(section.mid(star + 1));
    state.PageCount = 0;
    clearPageEnd(state);

    auto nextField = [&s](QString &field) {
        const qsizetype blank = s.indexOf(u' ');
        if (blank < 0)
            return false;
        field = s.left(blank + 1);
        s = trimBlanks(s.mid(blank + 1));
        return true;
    };
    QString field;
    if (nextField(field))
        state.LinesPerPage = wholeValue<int16_t>(field);
    if (nextField(field))
        state.BookFontSize = wholeValue<int16_t>(field);
    if (nextField(field))
        state.BookFontBold = wholeValue<int16_t>(field);
    if (nextField(field))
        state.BookmarkPage = wholeValue<int32_t>(field);
    while (nextField(field)) {
        const int32_t end = wholeValue<int32_t>(field);
        if (end == 0)
            break;
        if (state.PageCount == kMaxPages)
            throw Damaged{};
        ++state.PageCount;
        state.PageEnd[state.PageCount] = end;
    }
}

// The sidecar stands at the end of the text, each marker at the start of a line. A document may
// quote a marker in its own text: only the last one that starts a line can be the sidecar's,
// and a references section holds nothing but numbers.
qsizetype findIndexMarker(const QString &text)
{
    for (qsizetype at = text.lastIndexOf(kIndexMarker); at >= 0;
         at = at > 0 ? text.lastIndexOf(kIndexMarker, at - 1) : -1) {
        if (at == 0 || text[at - 1] == u'\n')
            return at;
    }
    return -1;
}

qsizetype findReferencesMarker(const QString &text)
{
    const qsizetype at = text.lastIndexOf(kReferencesFind);
    if (at < 0 || (at > 0 && text[at - 1] != u'\n'))
        return -1;
    for (qsizetype i = at + kReferencesFind.size(); i < text.size(); ++i) {
        const QChar c = text[i];
        if (!(c.isDigit() || c == u' ' || c == u'-' || c == u'.' || c == u'\r' || c == u'\n'))
            return -1;
    }
    return at;
}

} // namespace

Sidecar BuildSidecar(const AppState &s)
{
    Sidecar out;
    if (s.PageCount != 0) {
        QString r = kCrLf + kReferencesMarker;
        for (int64_t v : {int64_t(s.LinesPerPage), int64_t(s.BookFontSize), int64_t(s.BookFontBold),
                          int64_t(s.BookmarkPage)})
            r += QString::number(v) + u' ';
        const int last = std::min<int>(s.PageCount + 1, kMaxPages + 1);
        for (int p = 1; p <= last; ++p)
            r += QString::number(p <= kMaxPages ? s.PageEnd[p] : 0) + u' ';
        out.references = r;
    }
    if (!s.IndexItem[1].isEmpty()) {
        QString i = kCrLf + kIndexMarker + kCrLf;
        for (int n = 1; n <= kMaxIndex && !s.IndexItem[n].isEmpty(); ++n)
            i += s.IndexItem[n] + kCrLf;
        out.index = i;
    }
    return out;
}

qsizetype sidecarInsertionPoint(const QString &text)
{
    return text.endsWith(kCrLf) ? text.size() - 2 : text.size();
}

SidecarRead ReadSidecar(AppState &state, QString &workText)
{
    SidecarRead result;
    const qsizetype original = workText.size();
    try {
        const qsizetype index = findIndexMarker(workText);
        bool lookForReferences = true;
        if (index >= 0) {
            const QString section = workText.mid(index + 1);
            workText.truncate(index);
            result.indexEntries = readIndex(state, section);
            lookForReferences = result.indexEntries >= 0;
            result.indexEntries = std::max(result.indexEntries, 0);
        }
        if (lookForReferences) {
            const qsizetype refs = findReferencesMarker(workText);
            if (refs >= 0) {
                const QString section = workText.mid(refs + 1);
                workText.truncate(refs);
                readReferences(state, section);
            }
        }
    } catch (const Damaged &) {
        result.failed = true;
        for (int n = 1; n <= kMaxIndex; ++n)
            result.indexEntries = state.IndexItem[n].isEmpty() ? result.indexEntries : n;
    }
    result.length = original - workText.size();
    return result;
}
