/*
 * Adds bookmarks to an existing PDF by appending an incremental update. PdfFile reads only the
 * file's last cross-reference table, its trailer, the catalog that /Root names and the page tree,
 * and gathers the tree's leaves in reading order. withPdfOutline then appends an outline root and
 * one item per bookmark, numbered from the trailer's /Size. It also appends a new copy of the
 * catalog that points at them, then a cross-reference table and a trailer that chain back to the
 * old ones through /Prev. PdfFile keeps a reference to the bytes it is given, so they must outlive
 * it, and its accessors hold their defaults until read succeeds.
 */
#include "book/pdfoutline.h"

#include <QRegularExpression>

#include <map>

namespace {

// An indirect reference: object number and generation, as a file writes it with "N G R".
struct Ref {
    int number = 0;
    int generation = 0;
};

QByteArray refText(const Ref &ref)
{
    // E.g. {7, 0} gives "7 0 R".
    return QByteArray::number(ref.number) + ' ' + QByteArray::number(ref.generation) + " R";
}

// The PDF as far as an outline needs it: where its objects stand, its trailer, its pages.
class PdfFile {
public:
    explicit PdfFile(const QByteArray &bytes) : m_bytes(bytes) {}

    // Reads from the end of the file: the offset after the last startxref, the table at that
    // offset and its trailer, the catalog named by /Root, then the page tree under /Pages. Returns
    // false at the first step that fails. Only this last section is read, so objects listed only
    // in earlier sections are not found.
    bool read()
    {
        const qsizetype at = m_bytes.lastIndexOf("startxref");
        if (at < 0)
            return false;
        bool ok = false;
        // The offset follows the 9-character keyword; the 24 bytes read cover its line. It must
        // lie inside the file and before the keyword, so 0, a garbled value or one past the
        // keyword is refused.
        m_xref = m_bytes.mid(at + 9, 24).trimmed().split('\n').value(0).trimmed().toLongLong(&ok);
        if (!ok || m_xref <= 0 || m_xref >= at || !readXref())
            return false;
        const std::optional<Ref> root = refIn(m_trailer, "Root");
        if (!root)
            return false;
        m_root = *root;
        // dictionaryOf gives "" when the object can't be found or isn't a dictionary, and the
        // isEmpty check below turns that into failure.
        m_catalog = dictionaryOf(m_root);
        const std::optional<Ref> pages = refIn(m_catalog, "Pages");
        return !m_catalog.isEmpty() && pages && collectPages(*pages, 0);
    }

    qsizetype xrefOffset() const { return m_xref; }
    const QByteArray &trailer() const { return m_trailer; }
    const QByteArray &catalog() const { return m_catalog; }
    Ref root() const { return m_root; }
    const QList<Ref> &pages() const { return m_pages; }
    int size() const { return m_size; }

    // The value of /key in dictionary when it is a reference.
    static std::optional<Ref> refIn(const QByteArray &dictionary, const char *key)
    {
        // The key, then two numbers and R with any whitespace between them; e.g. "/Root 1 0 R"
        // gives {1, 0}. A direct value, such as an inline dictionary, does not match and gives
        // nothing.
        const QRegularExpression pattern(
            QStringLiteral("/%1\\s+(\\d+)\\s+(\\d+)\\s+R").arg(QString::fromLatin1(key)));
        const QRegularExpressionMatch m = pattern.match(QString::fromLatin1(dictionary));
        if (!m.hasMatch())
            return std::nullopt;
        return Ref{m.captured(1).toInt(), m.captured(2).toInt()};
    }

private:
    // Reads a classic table: subsection headers "first count", each followed by count entries
    // "offset generation n|f", up to the trailer keyword. Only in-use entries are kept, by object
    // number. A file whose section is a cross-reference stream has no "xref" here and is refused.
    bool readXref()
    {
        qsizetype pos = m_xref;
        if (!m_bytes.mid(pos, 4).startsWith("xref"))
            return false;
        pos += 4;
        // Skips line ends, then returns the rest of the line trimmed and leaves pos at its end. At
        // the end of the bytes it returns "", which splits into one part and so fails the header
        // check.
        const auto nextLine = [&]() -> QByteArray {
            while (pos < m_bytes.size() && (m_bytes[pos] == '\r' || m_bytes[pos] == '\n'))
                ++pos;
            qsizetype end = pos;
            while (end < m_bytes.size() && m_bytes[end] != '\r' && m_bytes[end] != '\n')
                ++end;
            const QByteArray line = m_bytes.mid(pos, end - pos);
            pos = end;
            return line.trimmed();
        };
        for (QByteArray line = nextLine(); !line.startsWith("trailer"); line = nextLine()) {
            const QList<QByteArray> head = line.simplified().split(' ');
            if (head.size() != 2)
                return false;
            const int first = head[0].toInt();
            const int count = head[1].toInt();
            // The count limit keeps a garbled header from running the entry loop for billions of
            // lines.
            if (first < 0 || count < 0 || count > 10000000)
                return false;
            for (int i = 0; i < count; ++i) {
                const QList<QByteArray> entry = nextLine().simplified().split(' ');
                if (entry.size() != 3)
                    return false;
                if (entry[2] == "n")
                    m_offsets[first + i] = entry[0].toLongLong();
            }
        }
        // The trailer dictionary is the first "<<" after the keyword; only its inside, without the
        // brackets, is kept.
        const qsizetype open = m_bytes.indexOf("<<", pos);
        const qsizetype close = open < 0 ? -1 : matchingClose(open);
        if (close < 0)
            return false;
        m_trailer = m_bytes.mid(open + 2, close - open - 2);
        const QRegularExpressionMatch size = QRegularExpression(QStringLiteral("/Size\\s+(\\d+)"))
                                                 .match(QString::fromLatin1(m_trailer));
        // /Size is the first unused object number, where the update's new objects begin; a trailer
        // without it is refused.
        m_size = size.hasMatch() ? size.captured(1).toInt() : 0;
        return m_size > 0;
    }

    // The position of the ">>" that closes the dictionary opened at open.
    qsizetype matchingClose(qsizetype open) const
    {
        // Counts nested << and >>, stepping over each pair as one token so that "<<<" or ">>>" is
        // not counted twice. Returns the position of the '>' that brings the depth back to zero,
        // or -1 when the bytes end first.
        int depth = 0;
        for (qsizetype i = open; i + 1 < m_bytes.size(); ++i) {
            if (m_bytes[i] == '(') {
                // A string may hold brackets of its own.
                for (++i; i < m_bytes.size() && m_bytes[i] != ')'; ++i) {
                    // An escaped character such as \) is skipped so that it does not end the
                    // string.
                    if (m_bytes[i] == '\\')
                        ++i;
                }
            } else if (m_bytes[i] == '<' && m_bytes[i + 1] == '<') {
                ++depth;
                ++i;
            } else if (m_bytes[i] == '>' && m_bytes[i + 1] == '>') {
                if (--depth == 0)
                    return i;
                ++i;
            }
        }
        return -1;
    }

    // The inside of the dictionary that object ref is, or "" when it is none.
    QByteArray dictionaryOf(const Ref &ref) const
    {
        // Only a recorded in-use object whose offset falls inside the bytes can be read.
        const auto it = m_offsets.find(ref.number);
        if (it == m_offsets.end() || it->second <= 0 || it->second >= m_bytes.size())
            return {};
        const qsizetype at = it->second;
        const QByteArray head =
            QByteArray::number(ref.number) + ' ' + QByteArray::number(ref.generation) + " obj";
        // The object must start at its offset with its own header. Two bytes beyond the header's
        // length are read so that simplified can collapse extra whitespace between its parts.
        if (!m_bytes.mid(at, head.size() + 2).simplified().startsWith(head))
            return {};
        const qsizetype open = m_bytes.indexOf("<<", at);
        const qsizetype end = m_bytes.indexOf("endobj", at);
        // The dictionary must open before the object's endobj. Otherwise the object holds
        // something else, such as a number or an array, and the << found belongs to a later
        // object.
        if (open < 0 || (end >= 0 && open > end))
            return {};
        const qsizetype close = matchingClose(open);
        if (close < 0)
            return {};
        return m_bytes.mid(open + 2, close - open - 2);
    }

    // Walks the page tree depth first. A node whose /Type is not /Pages counts as a page and is
    // appended; a /Pages node recurses into each reference in its /Kids in order, so m_pages ends
    // in reading order. A depth over 32 or any unreadable node fails the whole walk.
    bool collectPages(const Ref &node, int depth)
    {
        if (depth > 32)
            return false;
        const QByteArray dictionary = dictionaryOf(node);
        if (dictionary.isEmpty())
            return false;
        static const QRegularExpression pagesType(QStringLiteral("/Type\\s*/Pages\\b"));
        if (!pagesType.match(QString::fromLatin1(dictionary)).hasMatch()) {
            m_pages.append(node);
            return true;
        }
        const qsizetype kids = dictionary.indexOf("/Kids");
        const qsizetype open = kids < 0 ? -1 : dictionary.indexOf('[', kids);
        // The first ] after the [ closes /Kids, which holds only references.
        const qsizetype close = open < 0 ? -1 : dictionary.indexOf(']', open);
        if (close < 0)
            return false;
        static const QRegularExpression ref(QStringLiteral("(\\d+)\\s+(\\d+)\\s+R"));
        auto it = ref.globalMatch(QString::fromLatin1(dictionary.mid(open + 1, close - open - 1)));
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            if (!collectPages({m.captured(1).toInt(), m.captured(2).toInt()}, depth + 1))
                return false;
        }
        return true;
    }

    const QByteArray &m_bytes;
    // Object number to byte offset, for in-use entries of the last table.
    std::map<int, qsizetype> m_offsets;
    qsizetype m_xref = 0;
    QByteArray m_trailer;
    QByteArray m_catalog;
    Ref m_root;
    int m_size = 0;
    QList<Ref> m_pages;
};

// A PDF text string that holds any character: UTF-16 big-endian with its byte-order mark, in hex.
QByteArray textString(const QString &text)
{
    QByteArray utf16("\xFE\xFF", 2);
    for (const QChar c : text) {
        utf16 += char(c.unicode() >> 8);
        utf16 += char(c.unicode() & 0xFF);
    }
    return '<' + utf16.toHex().toUpper() + '>';
}

// dictionary without the entry /key and its value (a name or a reference).
QByteArray withoutEntry(QByteArray dictionary, const char *key)
{
    const QRegularExpression entry(QStringLiteral("/%1\\s*(/[^\\s/<>\\[\\]()]+|\\d+\\s+\\d+\\s+R)")
                                       .arg(QString::fromLatin1(key)));
    return QString::fromLatin1(dictionary).remove(entry).toLatin1();
}

} // namespace

std::optional<QByteArray> withPdfOutline(const QByteArray &pdf, const QList<PdfOutlineItem> &items)
{
    // With nothing to add, the bytes come back unchanged and the file is not examined.
    if (items.isEmpty())
        return pdf;
    PdfFile file(pdf);
    // The catalog is written again under its number: an object of another generation would need
    // that generation kept.
    if (!file.read() || file.root().generation != 0)
        return std::nullopt;
    for (const PdfOutlineItem &item : items) {
        // Every page index is checked before anything is written, so a failure leaves no partial
        // output.
        if (item.page < 0 || item.page >= file.pages().size())
            return std::nullopt;
    }

    QByteArray out = pdf;
    // Each appended object must start on its own line.
    if (!out.endsWith('\n'))
        out += '\n';
    std::map<int, qsizetype> written; // object number: offset
    // Appends an object with generation 0 at the end of out, and records its start offset for the
    // new cross-reference table.
    const auto object = [&](int number, const QByteArray &body) {
        written[number] = out.size();
        out += QByteArray::number(number) + " 0 obj\n" + body + "\nendobj\n";
    };

    // New numbers start at the old /Size, the first free one. E.g. with /Size 12 and three items,
    // the outline root is 12, the items are 13, 14 and 15, and the new /Size is 16.
    const int outlines = file.size();
    const int first = outlines + 1;
    const int last = outlines + static_cast<int>(items.size());
    object(outlines, "<< /Type /Outlines /First " + QByteArray::number(first) + " 0 R /Last " +
                         QByteArray::number(last) + " 0 R /Count " +
                         QByteArray::number(items.size()) + " >>");
    for (int i = 0; i < items.size(); ++i) {
        const int number = first + i;
        // The items form one flat level under the root, chained by /Prev and /Next; the first has
        // no /Prev and the last has no /Next.
        QByteArray body = "<< /Title " + textString(items[i].title) + " /Parent " +
                          QByteArray::number(outlines) + " 0 R";
        if (number > first)
            body += " /Prev " + QByteArray::number(number - 1) + " 0 R";
        if (number < last)
            body += " /Next " + QByteArray::number(number + 1) + " 0 R";
        // An /XYZ destination with three nulls keeps the reader's current position and zoom and
        // changes only the page.
        body += " /Dest [" + refText(file.pages()[items[i].page]) + " /XYZ null null null] >>";
        object(number, body);
    }
    // The catalog again, under its own number: the update's version is the one readers take.
    QByteArray catalog = withoutEntry(withoutEntry(file.catalog(), "Outlines"), "PageMode");
    // Any old /Outlines and /PageMode were removed above, so the copy names each of them once.
    object(file.root().number, "<<" + catalog.trimmed() + "\n/Outlines " +
                                   QByteArray::number(outlines) +
                                   " 0 R\n/PageMode /UseOutlines\n>>");

    // Groups the written numbers into runs of consecutive numbers, one subsection each, in the
    // increasing order std::map keeps. E.g. catalog 1 and new objects 12 to 15 give "1 1" with one
    // entry and "12 4" with four.
    const qsizetype xref = out.size();
    out += "xref\n";
    for (auto it = written.begin(); it != written.end();) {
        auto end = it;
        int next = it->first;
        while (end != written.end() && end->first == next) {
            ++end;
            ++next;
        }
        out += QByteArray::number(it->first) + ' ' + QByteArray::number(next - it->first) + '\n';
        // Each entry is a 10-digit offset and generation 0, and is 20 bytes long including its
        // space and line end.
        for (; it != end; ++it)
            out += QByteArray::number(it->second).rightJustified(10, '0') + " 00000 n \n";
    }
    // The old trailer's other entries, such as /Root and /Info, are kept. Its /Prev and /Size are
    // removed because the new trailer gives its own: /Size is one past the last new number, and
    // /Prev is the old table's offset, which leads readers back to the older objects.
    QByteArray trailer = file.trailer();
    trailer = QString::fromLatin1(trailer)
                  .remove(QRegularExpression(QStringLiteral("/Prev\\s+\\d+")))
                  .remove(QRegularExpression(QStringLiteral("/Size\\s+\\d+")))
                  .toLatin1();
    out += "trailer\n<< /Size " + QByteArray::number(last + 1) + " /Prev " +
           QByteArray::number(file.xrefOffset()) + ' ' + trailer.trimmed() + " >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}
