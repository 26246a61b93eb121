#include "documents/epubxhtml.h"

#include "documents/epubxml.h"

#include <QRegularExpression>
#include <QSet>
#include <vector>

namespace epub {

namespace {

const QString kOpsNamespace = QStringLiteral("http://www.idpf.org/2007/ops");

// Elements that stand on lines of their own.
const QSet<QString> &blockElements()
{
    static const QSet<QString> names{
        QStringLiteral("p"),        QStringLiteral("div"),     QStringLiteral("blockquote"),
        QStringLiteral("section"),  QStringLiteral("article"), QStringLiteral("aside"),
        QStringLiteral("header"),   QStringLiteral("footer"),  QStringLiteral("nav"),
        QStringLiteral("main"),     QStringLiteral("figure"),  QStringLiteral("figcaption"),
        QStringLiteral("address"),  QStringLiteral("center"),  QStringLiteral("hr"),
        QStringLiteral("ul"),       QStringLiteral("ol"),      QStringLiteral("dl"),
        QStringLiteral("table"),    QStringLiteral("caption"), QStringLiteral("body"),
        QStringLiteral("details"),  QStringLiteral("summary"), QStringLiteral("hgroup"),
        QStringLiteral("fieldset"), QStringLiteral("legend"),  QStringLiteral("dialog"),
        QStringLiteral("noscript"), QStringLiteral("pre"),     QStringLiteral("li"),
        QStringLiteral("dt"),       QStringLiteral("dd"),      QStringLiteral("tr"),
        QStringLiteral("h1"),       QStringLiteral("h2"),      QStringLiteral("h3"),
        QStringLiteral("h4"),       QStringLiteral("h5"),      QStringLiteral("h6"),
        QStringLiteral("textarea"),
    };
    return names;
}

// Elements whose content is not text of the book.
const QSet<QString> &skippedElements()
{
    static const QSet<QString> names{
        QStringLiteral("head"),       QStringLiteral("script"),
        QStringLiteral("style"),      QStringLiteral("title"),
        QStringLiteral("template"),   QStringLiteral("svg"),
        QStringLiteral("rt"),         QStringLiteral("rp"),
        QStringLiteral("annotation"), QStringLiteral("annotation-xml"),
        QStringLiteral("img"),        QStringLiteral("video"),
        QStringLiteral("audio"),      QStringLiteral("canvas"),
        QStringLiteral("iframe"),
    };
    return names;
}

bool isItalicElement(const QString &name)
{
    return name == u"i" || name == u"em" || name == u"cite" || name == u"dfn" || name == u"var" ||
           name == u"address";
}

bool isBoldElement(const QString &name)
{
    return name == u"b" || name == u"strong";
}

// What a style attribute says of the look: -1 nothing, 0 off, 1 on.
int styleSays(const QString &style, const QRegularExpression &on, const QRegularExpression &off)
{
    if (style.isEmpty())
        return -1;
    if (off.match(style).hasMatch())
        return 0;
    return on.match(style).hasMatch() ? 1 : -1;
}

int styleItalic(const QString &style)
{
    static const QRegularExpression on(QStringLiteral("font-style\\s*:\\s*(italic|oblique)"),
                                       QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression off(QStringLiteral("font-style\\s*:\\s*normal"),
                                        QRegularExpression::CaseInsensitiveOption);
    return styleSays(style, on, off);
}

int styleBold(const QString &style)
{
    static const QRegularExpression on(QStringLiteral("font-weight\\s*:\\s*(bold|bolder|[6-9]00)"),
                                       QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression off(QStringLiteral("font-weight\\s*:\\s*(normal|[1-4]00)"),
                                        QRegularExpression::CaseInsensitiveOption);
    return styleSays(style, on, off);
}

// What a character of the document becomes in the book's text.
enum class CharKind { Keep, Blank, Drop };

CharKind kindOf(char32_t c)
{
    if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == 0x2028 || c == 0x2029)
        return CharKind::Blank;
    if (c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0xAD)
        return CharKind::Drop; // controls (a form feed is ours alone), soft hyphens
    if ((c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE)
        return CharKind::Drop; // not characters
    return CharKind::Keep;
}

// How a paragraph came to begin, which decides whether a blank line goes before it.
enum class Start {
    Block, // a paragraph, a heading, any other block
    Item,  // a list item, a table row, a term or its description
    Line,  // the line after a line break
};

struct Frame {
    int bold = -1; // what the element says: -1 nothing, 0 off, 1 on
    int italic = -1;
    bool skip = false;
    bool pre = false;
    bool block = false;
    int heading = 0;
    bool list = false;
    bool item = false; // a list item
};

struct ListLevel {
    bool ordered = false;
    int next = 1;
};

class ChapterBuilder {
public:
    explicit ChapterBuilder(QList<Paragraph> &out) : m_out(out) {}

    void startElement(const QXmlStreamReader &r)
    {
        const QString name = r.name().toString().toLower();
        Frame f;
        const QXmlStreamAttributes attributes = r.attributes();
        f.skip = skippedElements().contains(name) || isPageMarker(attributes);
        if (!f.skip) {
            const QString style = attributes.value(QStringLiteral("style")).toString();
            // A style attribute says more than the element's name.
            f.italic = styleItalic(style);
            if (f.italic < 0 && isItalicElement(name))
                f.italic = 1;
            f.bold = styleBold(style);
            if (f.bold < 0 && isBoldElement(name))
                f.bold = 1;
            f.block = blockElements().contains(name);
            f.pre = name == u"pre";
            if (name.size() == 2 && name[0] == u'h' && name[1] >= u'1' && name[1] <= u'6')
                f.heading = name[1].digitValue();
        }
        m_frames.push_back(f);
        if (f.skip) {
            ++m_skipping;
            return;
        }
        if (m_skipping)
            return;
        if (name == u"br") {
            lineBreak();
            return;
        }
        if (f.block)
            endParagraph();
        if (f.heading)
            m_heading = f.heading;
        if (name == u"ul" || name == u"ol") {
            const int start = attributes.value(QStringLiteral("start")).toInt();
            m_lists.push_back({name == u"ol", start != 0 ? start : 1});
            m_frames.back().list = true;
        } else if (name == u"li") {
            m_frames.back().item = true;
            m_next = Start::Item;
            m_prefix = QString(std::max<int>(int(m_lists.size()) - 1, 0), u'\t');
            if (m_lists.empty() || !m_lists.back().ordered)
                m_prefix += QStringLiteral("• ");
            else
                m_prefix += QString::number(m_lists.back().next++) + QStringLiteral(". ");
        } else if (name == u"tr" || name == u"dt" || name == u"dd") {
            m_next = Start::Item;
        } else if ((name == u"td" || name == u"th") && m_open) {
            append(U'\t');
            m_blank = false;
        }
    }

    void endElement()
    {
        if (m_frames.empty())
            return;
        const Frame f = m_frames.back();
        m_frames.pop_back();
        if (f.skip) {
            --m_skipping;
            return;
        }
        if (m_skipping)
            return;
        if (f.item)
            m_prefix.clear(); // an empty item shows nothing
        if (f.block)
            endParagraph();
        if (f.heading)
            m_heading = 0;
        if (f.list && !m_lists.empty())
            m_lists.pop_back();
    }

    void characters(QStringView text)
    {
        if (m_skipping)
            return;
        const bool pre = inPre();
        for (auto it = text.cbegin(); it != text.cend(); ++it) {
            char32_t c = it->unicode();
            if (it->isHighSurrogate() && it + 1 != text.cend() && (it + 1)->isLowSurrogate()) {
                c = QChar::surrogateToUcs4(*it, *(it + 1));
                ++it;
            }
            if (pre && c == u'\n') {
                lineBreak();
                continue;
            }
            if (pre && (c == u'\t' || c == u' ')) {
                append(c);
                continue;
            }
            switch (kindOf(c)) {
            case CharKind::Blank:
                if (!m_blank) {
                    // The blank kept between two words looks as the text it was written in.
                    m_blank = true;
                    m_blankBold = look(&Frame::bold);
                    m_blankItalic = look(&Frame::italic);
                }
                break;
            case CharKind::Drop:
                break;
            case CharKind::Keep:
                if (m_blank && m_open && !endsInBlank())
                    append(U' ', m_blankBold, m_blankItalic);
                m_blank = false;
                append(c, look(&Frame::bold), look(&Frame::italic));
                break;
            }
        }
    }

    // The end of the document: what is left open is ended.
    void finish() { endParagraph(); }

private:
    static bool isPageMarker(const QXmlStreamAttributes &attributes)
    {
        for (const QXmlStreamAttribute &a : attributes) {
            const bool typed = a.name() == u"type" && (a.namespaceUri() == kOpsNamespace ||
                                                       a.qualifiedName() == u"epub:type");
            if ((typed || a.name() == u"role") && a.value().contains(u"pagebreak"))
                return true;
        }
        return false;
    }

    bool inPre() const
    {
        for (const Frame &f : m_frames)
            if (f.pre)
                return true;
        return false;
    }

    // The look the innermost element that says anything gives.
    bool look(int Frame::*member) const
    {
        for (auto it = m_frames.crbegin(); it != m_frames.crend(); ++it)
            if ((*it).*member >= 0)
                return (*it).*member == 1;
        return false;
    }

    void beginParagraph()
    {
        // A blank line parts two blocks, and a block from a list or table next to it.
        if (m_chapterParagraphs > 0 && m_next != Start::Line &&
            (m_next == Start::Block || m_lastStart == Start::Block))
            pushParagraph(Paragraph{}, Start::Block);
        m_paragraph = Paragraph{};
        m_paragraph.heading = m_heading;
        m_start = m_next;
        m_open = true;
        if (!m_prefix.isEmpty()) {
            m_paragraph.runs.append(Run{m_prefix, false, false});
            m_prefix.clear();
        }
    }

    // Whether the paragraph ends in a blank or a tab (a table cell's), which a blank would double.
    bool endsInBlank() const
    {
        const QList<Run> &runs = m_paragraph.runs;
        if (runs.isEmpty() || runs.back().text.isEmpty())
            return false;
        const QChar last = runs.back().text.back();
        return last == u' ' || last == u'\t';
    }

    void append(char32_t c) { append(c, look(&Frame::bold), look(&Frame::italic)); }

    void append(char32_t c, bool bold, bool italic)
    {
        if (!m_open)
            beginParagraph();
        QList<Run> &runs = m_paragraph.runs;
        if (runs.isEmpty() || runs.back().bold != bold || runs.back().italic != italic)
            runs.append(Run{QString(), bold, italic});
        runs.back().text += QString::fromUcs4(&c, 1);
    }

    void pushParagraph(Paragraph &&p, Start start)
    {
        m_out.append(std::move(p));
        m_lastStart = start;
        ++m_chapterParagraphs;
    }

    // Ends the paragraph being written, if any. The next one starts a block, unless the label of
    // a list item waits for its text.
    void endParagraph()
    {
        if (m_open) {
            pushParagraph(std::move(m_paragraph), m_start);
            m_open = false;
        }
        m_blank = false;
        if (m_prefix.isEmpty())
            m_next = Start::Block;
    }

    // A line break ends the line even when nothing stands on it: it makes an empty line.
    void lineBreak()
    {
        if (!m_open)
            beginParagraph();
        pushParagraph(std::move(m_paragraph), m_start);
        m_open = false;
        m_blank = false;
        m_next = Start::Line;
    }

    QList<Paragraph> &m_out;
    std::vector<Frame> m_frames;
    std::vector<ListLevel> m_lists;
    int m_skipping = 0;
    int m_heading = 0;
    Paragraph m_paragraph;
    bool m_open = false;  // m_paragraph has begun
    bool m_blank = false; // blanks seen since the last character kept
    bool m_blankBold = false;
    bool m_blankItalic = false;
    QString m_prefix;                 // the label of a list item, put before its first character
    Start m_next = Start::Block;      // how the next paragraph starts
    Start m_start = Start::Block;     // how m_paragraph started
    Start m_lastStart = Start::Block; // how the last paragraph put out started
    int m_chapterParagraphs = 0;
};

} // namespace

ChapterError readChapter(const QByteArray &xhtml, QList<Paragraph> &out)
{
    XmlReader xml(xhtml);
    ChapterBuilder builder(out);
    while (!xml.atEnd()) {
        switch (xml.next()) {
        case QXmlStreamReader::StartElement:
            builder.startElement(xml.reader());
            break;
        case QXmlStreamReader::EndElement:
            builder.endElement();
            break;
        case QXmlStreamReader::Characters:
            builder.characters(xml.reader().text());
            break;
        case QXmlStreamReader::EntityReference: {
            // An entity the document's external DTD would define, which is never fetched: HTML's
            // named characters are known, anything else is left out.
            const char32_t c = htmlEntity(xml.reader().name().toLatin1());
            if (c != 0)
                builder.characters(QString::fromUcs4(&c, 1));
            break;
        }
        default:
            break;
        }
    }
    builder.finish();
    if (xml.overgrown())
        return ChapterError::Overgrown;
    if (xml.hasError())
        return ChapterError::Malformed;
    return ChapterError::None;
}

} // namespace epub
