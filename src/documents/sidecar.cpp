#include "documents/sidecar.h"

#include "host/failurelog.h"
#include "state/numbertext.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

const QString kReferencesFind = QStringLiteral("* RIFERIMENTI PAGINE *");

struct Damaged {};

QStringView trimBlanks(QStringView s)
{
    while (!s.isEmpty() && s.front() == u' ')
        s = s.sliced(1);
    while (!s.isEmpty() && s.back() == u' ')
        s.chop(1);
    return s;
}

template <typename T> T wholeValue(QStringView field)
{
    const double v = static_cast<double>(roundHalfEven(leadingNumber(field)));
    if (!std::isfinite(v) || v < std::numeric_limits<T>::min() || v > std::numeric_limits<T>::max())
        throw Damaged{};
    return static_cast<T>(v);
}

// A book setting outside what the book can lay out is damage, like a number beyond its width.
int16_t bookSetting(QStringView field, ValueRange range)
{
    const int16_t v = wholeValue<int16_t>(field);
    if (!range.holds(v))
        throw Damaged{};
    return v;
}

// Entries are read in place: a tail of many lines costs one pass, not a copy per line.
int readIndex(AppState &state, QStringView section)
{
    // The marker's first character stays behind; the entries start after its line end.
    const qsizetype eol = section.indexOf(kCrLf, 2);
    if (eol < 0)
        return -1;
    // The last line counts like the others, as if a line end followed it.
    const QString s = section.sliced(eol + 2).toString() + kCrLf;
    clearIndexItem(state);
    int n = 0;
    for (qsizetype from = 0, k = s.indexOf(kCrLf, 2); k >= 0;
         from = k + 2, k = s.indexOf(kCrLf, from + 2)) {
        const QStringView line = QStringView(s).sliced(from, k - from);
        if (line.contains(u"Pag")) {
            if (++n > kMaxIndexEntries)
                throw Damaged{};
            state.book.indexItem[n] = line.toString();
        }
    }
    return n;
}

// Page ends rise through the text (an empty page of a manual layout repeats the one before) and
// stay within it, as the layout wrote them.
void readReferences(AppState &state, QStringView section, qsizetype textLength)
{
    const qsizetype star = section.indexOf(u'*', 2);
    if (star < 0)
        return;
    QStringView s = trimBlanks(section.sliced(star + 1));
    state.book.pageCount = 0;
    clearPageEnd(state);

    auto nextField = [&s](QStringView &field) {
        const qsizetype blank = s.indexOf(u' ');
        if (blank < 0)
            return false;
        field = s.first(blank + 1);
        s = trimBlanks(s.sliced(blank + 1));
        return true;
    };
    QStringView field;
    if (nextField(field))
        state.settings.linesPerPage = bookSetting(field, StoredSettings::kLinesPerPageRange);
    if (nextField(field))
        state.settings.bookFontSize = bookSetting(field, StoredSettings::kBookFontSizeRange);
    if (nextField(field))
        state.settings.bookFontBold = wholeValue<int16_t>(field) != 0;
    if (nextField(field)) {
        const int32_t bookmark = wholeValue<int32_t>(field);
        if (bookmark < 0 || bookmark > kMaxPages + 1)
            throw Damaged{};
        state.book.bookmarkPage = bookmark;
    }
    while (nextField(field)) {
        const int32_t end = wholeValue<int32_t>(field);
        if (end == 0)
            break;
        // A page end that falls back is the cell after the last page left over from an earlier,
        // longer layout (files saved before every layout cleared it): the table ends there.
        if (end < 0 || state.book.pageCount == kMaxPages || end > textLength)
            throw Damaged{};
        if (end < state.book.pageEnd[state.book.pageCount])
            break;
        ++state.book.pageCount;
        state.book.pageEnd[state.book.pageCount] = end;
    }
}

// The sidecar stands at the end of the text, each marker at the start of a line. A document may
// quote a marker in its own text: only the last one that starts a line can be the sidecar's,
// and a references section holds nothing but numbers.
qsizetype findIndexMarker(const QString &text)
{
    // Backwards from one '*' to the one before: memrchr runs through a book without a sidecar
    // at memory speed, where a search for the whole marker would weigh every character.
    const char16_t first = kIndexMarker.front().unicode();
    const auto *units = reinterpret_cast<const char16_t *>(text.constData());
    const auto *bytes = reinterpret_cast<const unsigned char *>(units);
    qsizetype end = 2 * text.size(); // bytes still to look at
    while (end > 0) {
        const void *hit = ::memrchr(bytes, first & 0xFF, static_cast<size_t>(end));
        if (!hit)
            return -1;
        const qsizetype byte = static_cast<const unsigned char *>(hit) - bytes;
        end = byte;
        if (byte % 2 != 0)
            continue; // the high byte of another character, or its low byte's neighbour
        const qsizetype at = byte / 2;
        if (units[at] == first && QStringView(text).sliced(at).startsWith(kIndexMarker) &&
            (at == 0 || units[at - 1] == u'\n'))
            return at;
    }
    return -1;
}

bool inReferences(QChar c)
{
    return c.isDigit() || c == u' ' || c == u'-' || c == u'.' || c == u'\r' || c == u'\n';
}

qsizetype findReferencesMarker(const QString &text)
{
    // Only numbers follow the marker, and the marker ends with a character that is none: the
    // last marker, when it is the sidecar's, ends where the numbers at the end of the text begin.
    qsizetype tail = text.size();
    while (tail > 0 && inReferences(text[tail - 1]))
        --tail;
    const qsizetype at = tail - kReferencesFind.size();
    if (at < 0 || !QStringView(text).sliced(at).startsWith(kReferencesFind))
        return -1;
    if (at > 0 && text[at - 1] != u'\n')
        return -1;
    return at;
}

} // namespace

Sidecar BuildSidecar(const AppState &s)
{
    Sidecar out;
    if (s.book.pageCount != 0) {
        QString r = kCrLf + kReferencesMarker;
        for (int64_t v : {int64_t(s.settings.linesPerPage), int64_t(s.settings.bookFontSize),
                          int64_t(flag(s.settings.bookFontBold)), int64_t(s.book.bookmarkPage)})
            r += QString::number(v) + u' ';
        const int last = std::min<int>(s.book.pageCount + 1, kMaxPages + 1);
        for (int p = 1; p <= last; ++p)
            r += QString::number(p <= kMaxPages ? s.book.pageEnd[p] : 0) + u' ';
        out.references = r;
    }
    if (!s.book.indexItem[1].isEmpty()) {
        QString i = kCrLf + kIndexMarker + kCrLf;
        for (int n = 1; n <= kMaxIndexEntries && !s.book.indexItem[n].isEmpty(); ++n)
            i += s.book.indexItem[n] + kCrLf;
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
            const QString section = workText.sliced(index + 1);
            workText.truncate(index);
            result.indexEntries = readIndex(state, section);
            lookForReferences = result.indexEntries >= 0;
            result.indexEntries = std::max(result.indexEntries, 0);
        }
        if (lookForReferences) {
            const qsizetype refs = findReferencesMarker(workText);
            if (refs >= 0) {
                const QString section = workText.sliced(refs + 1);
                workText.truncate(refs);
                readReferences(state, section, workText.size());
            }
        }
    } catch (const Damaged &) {
        result.failed = true;
        for (int n = 1; n <= kMaxIndexEntries; ++n)
            result.indexEntries = state.book.indexItem[n].isEmpty() ? result.indexEntries : n;
        qCWarning(lcFailures, "damaged sidecar: read up to the damage, %d index entries kept",
                  result.indexEntries);
    }
    result.length = original - workText.size();
    return result;
}
