/*
 * Turns a range of a QTextDocument into RTF bytes. writeRtf builds a fresh Writer, whose write
 * walks the paragraphs of the range. For each paragraph it emits alignment changes and a \par
 * separator, and for each fragment it first emits only the character properties that changed, then
 * the fragment's text or pictures, into a body buffer. Font and colour tables fill up while the
 * body is written, so the header that lists them is built last and put in front of the body. Every
 * emitting step updates a column count, which decides where the source gets line breaks.
 */
#include "rtfwriter.h"

#include "rtfcodepage.h"
#include "rtfimage.h"

#include <QBuffer>
#include <QImage>
#include <QTextBlock>
#include <QUrl>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <vector>

namespace rtf {

namespace {

using detail::unicodeToCp1252High;

// Lines of the source are broken after a blank once they pass this length, and anywhere
// between two tokens once they pass the hard limit (RTF readers ignore line ends).
constexpr int kSoftLineLength = 80;
constexpr int kHardLineLength = 120;
constexpr int kHexBytesPerLine = 60;
// Picture goal sizes are derived as pixels times this, e.g. 100 px wide gives \picwgoal1500.
constexpr double kTwipsPerPixel = 15.0;

// The character properties last written, compared field by field so that only changes are emitted;
// the defaults match what \plain sets.
struct RunProps {
    int font = 0;
    int halfPoints = 24;
    int fore = 0; // colour table index, 0: automatic
    int back = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
};

class Writer {
public:
    explicit Writer(const QTextDocument &doc) : m_doc(doc) { m_body.reserve(1 << 16); }

    // to is clamped to characterCount() - 1, which leaves out the document's final paragraph
    // separator. For "ab" then "cd", characterCount() is 6, so to = 5. The first block ends in its
    // separator at 2 < 5 and gets \par; the second block's separator is at 5 >= 5, so the loop
    // stops without one.
    QByteArray write(int from, int to)
    {
        const int last = std::max(0, m_doc.characterCount() - 1);
        if (to < 0 || to > last)
            to = last;
        // from may not pass to, so a reversed range becomes empty and still yields a complete RTF.
        from = std::clamp(from, 0, to);
        // The default font is font 0 even when no text uses it, so \deff0 is always defined.
        fontIndex(m_doc.defaultFont().family());

        // Opens the body with reset paragraph and character formatting, so that m_state's defaults
        // hold for the first run.
        token("\\pard\\plain");
        m_state = RunProps{};
        m_state.font = 0;
        Qt::Alignment alignment = Qt::AlignLeft;
        bool firstBlock = true;
        // findBlock(from) starts at the paragraph holding from; blocks starting after to hold
        // nothing of the range.
        for (QTextBlock block = m_doc.findBlock(from); block.isValid() && block.position() <= to;
             block = block.next()) {
            const Qt::Alignment blockAlignment =
                block.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
            if (firstBlock || blockAlignment != alignment) {
                alignment = blockAlignment;
                // The first block has no earlier paragraph formatting to reset, and token skips
                // the empty word.
                token(!firstBlock ? "\\pard" : "");
                token(alignmentWord(alignment));
            }
            firstBlock = false;
            writeBlockText(block, from, to);
            const int separator = block.position() + block.length() - 1;
            if (separator >= to)
                break;
            token("\\par");
            newLine();
        }
        // The body must come after the header, whose tables only now are complete; the closing
        // brace matches the one header opens.
        return header() + m_body + "}\n";
    }

private:
    static const char *alignmentWord(Qt::Alignment a)
    {
        if (a & Qt::AlignHCenter)
            return "\\qc";
        if (a & Qt::AlignRight)
            return "\\qr";
        return "\\ql";
    }

    // Each fragment is cut to its overlap with [from, to), and fragments outside it are skipped.
    // The format is set before pictures too, so a picture carries the run's properties.
    void writeBlockText(const QTextBlock &block, int from, int to)
    {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const int start = std::max(fragment.position(), from);
            const int end = std::min(fragment.position() + fragment.length(), to);
            if (start >= end)
                continue;
            const QTextCharFormat format = fragment.charFormat();
            const QString text = fragment.text();
            const QStringView part =
                QStringView(text).mid(start - fragment.position(), end - start);
            setFormat(format);
            if (format.isImageFormat()) {
                for (QChar c : part) {
                    if (c == QChar::ObjectReplacementCharacter)
                        writeImage(format.toImageFormat());
                }
                continue;
            }
            writeText(part);
        }
    }

    // ---- Formatting

    void setFormat(const QTextCharFormat &format)
    {
        // Fields not set below keep their defaults, so a fragment without a colour brush returns
        // to colour 0 with \cf0 or \highlight0.
        RunProps want;
        const QStringList families = format.fontFamilies().toStringList();
        want.font =
            fontIndex(!families.isEmpty() ? families.first() : m_doc.defaultFont().family());
        // A missing size falls back to the default font's, then to 12 points; 12 points gives
        // \fs24.
        double points = format.fontPointSize();
        if (points <= 0)
            points = m_doc.defaultFont().pointSizeF();
        if (points <= 0)
            points = 12;
        // Clamped to the range \fs takes here, 1 to 1638 points.
        want.halfPoints = std::clamp(int(std::lround(points * 2)), 2, 3276);
        want.bold = format.fontWeight() >= QFont::DemiBold;
        want.italic = format.fontItalic();
        want.underline = format.fontUnderline();
        want.strike = format.fontStrikeOut();
        if (format.hasProperty(QTextFormat::ForegroundBrush) &&
            format.foreground().style() != Qt::NoBrush)
            want.fore = colorIndex(format.foreground().color());
        if (format.hasProperty(QTextFormat::BackgroundBrush) &&
            format.background().style() != Qt::NoBrush)
            want.back = colorIndex(format.background().color());

        RunProps &have = m_state;
        // Font and size are written for the first run even when they equal the defaults, so every
        // run has an explicit \f and \fs.
        if (!m_formatWritten || want.font != have.font)
            token("\\f", want.font);
        if (!m_formatWritten || want.halfPoints != have.halfPoints)
            token("\\fs", want.halfPoints);
        if (want.bold != have.bold)
            token(want.bold ? "\\b" : "\\b0");
        if (want.italic != have.italic)
            token(want.italic ? "\\i" : "\\i0");
        if (want.underline != have.underline)
            token(want.underline ? "\\ul" : "\\ulnone");
        if (want.strike != have.strike)
            token(want.strike ? "\\strike" : "\\strike0");
        if (want.fore != have.fore)
            token("\\cf", want.fore);
        if (want.back != have.back)
            token("\\highlight", want.back);
        have = want;
        m_formatWritten = true;
    }

    // Linear search keeps the first-come order, and that order is the \fonttbl numbering. Because
    // write registers the default font first, it is always font 0.
    int fontIndex(const QString &family)
    {
        const auto found = std::find(m_fonts.begin(), m_fonts.end(), family);
        if (found != m_fonts.end())
            return int(found - m_fonts.begin());
        m_fonts.push_back(family);
        return int(m_fonts.size()) - 1;
    }

    // The table's entry 0 is the empty automatic colour, so stored colours are numbered from 1.
    // Alpha is dropped, so colours differing only in transparency share one entry.
    int colorIndex(const QColor &color)
    {
        const QRgb rgb = color.rgb() & 0xFFFFFF;
        const auto found = std::find(m_colors.begin(), m_colors.end(), rgb);
        if (found != m_colors.end())
            return int(found - m_colors.begin()) + 1;
        m_colors.push_back(rgb);
        return int(m_colors.size());
    }

    QByteArray header() const
    {
        QByteArray h = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1 \n{\\fonttbl";
        for (size_t i = 0; i < m_fonts.size(); ++i) {
            h += "{\\f" + QByteArray::number(qulonglong(i)) + "\\fnil\\fcharset0 ";
            QString name = m_fonts[i];
            // A semicolon ends a font entry in \fonttbl, so it cannot stay in the name.
            name.remove(u';');
            h += escapedPlain(name) + ";}\n";
        }
        h += "}\n{\\colortbl;";
        for (size_t i = 0; i < m_colors.size(); ++i) {
            const QRgb rgb = m_colors[i];
            // A line break before every fourth colour keeps the table's source lines short.
            if (i % 4 == 3)
                h += '\n';
            h += "\\red" + QByteArray::number(qRed(rgb)) + "\\green" +
                 QByteArray::number(qGreen(rgb)) + "\\blue" + QByteArray::number(qBlue(rgb)) + ";";
        }
        h += "}\n";
        return h;
    }

    // \uN counts in signed 16 bits; a surrogate pair becomes two of them. The fallback for
    // readers without Unicode is '?', written as \'3f: pandoc and unrtf drop the character
    // after a bare '?' that follows the number.
    static QByteArray unicodeEscape(char16_t u)
    {
        return "\\u" + QByteArray::number(int(qint16(u))) + "\\'3f";
    }

    // A font name: short, so written on one line with the same escapes as text.
    static QByteArray escapedPlain(const QString &text)
    {
        QByteArray out;
        for (QChar ch : text) {
            const char16_t u = ch.unicode();
            if (u == '\\' || u == '{' || u == '}') {
                out += '\\';
                out += char(u);
            } else if (u >= 0x20 && u < 0x7F) {
                out += char(u);
            } else if (const int b = unicodeToCp1252High(u); b >= 0) {
                out += "\\'" + QByteArray::number(b, 16);
            } else {
                out += unicodeEscape(u);
            }
        }
        return out;
    }

    // ---- Text

    void writeText(QStringView text)
    {
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t u = text[i].unicode();
            // Printable ASCII other than the three RTF specials is written as it stands.
            if (u >= 0x20 && u < 0x7F && u != '\\' && u != '{' && u != '}') {
                m_body += char(u);
                ++m_column;
                // The soft limit breaks only after a blank. The blank stays at the end of the
                // line, so no text is lost when readers ignore the line end.
                if (u == ' ' ? m_column >= kSoftLineLength : m_column >= kHardLineLength)
                    newLine();
                continue;
            }
            switch (u) {
            case '\\':
            case '{':
            case '}': {
                const char escaped[3] = {'\\', char(u), 0};
                token(escaped);
                break;
            }
            case '\t':
                token("\\tab");
                break;
            case 0x000C:
                token("\\page");
                break;
            case 0x00A0:
                token("\\~");
                break;
            case 0x00AD:
                token("\\-");
                break;
            case 0x2011:
                token("\\_");
                break;
            case 0x2028:
            case 0x2029:
                token("\\line");
                break;
            case QChar::ObjectReplacementCharacter:
                break; // an object the writer cannot express
            default:
                if (const int b = unicodeToCp1252High(u); b >= 0) {
                    hexByte(b);
                } else {
                    breakIfLong();
                    m_body += unicodeEscape(u);
                    m_column += 12;
                }
                break;
            }
        }
    }

    void hexByte(int b)
    {
        static const char digits[] = "0123456789abcdef";
        breakIfLong();
        // Always four bytes, so a byte below 16 keeps its leading zero.
        const char escaped[4] = {'\\', '\'', digits[(b >> 4) & 15], digits[b & 15]};
        m_body.append(escaped, 4);
        m_column += 4;
    }

    // A control word or symbol. Words get a blank as delimiter, so that no text that follows
    // can run into them.
    void token(const char *word)
    {
        if (!*word)
            return;
        breakIfLong();
        const qsizetype length = qstrlen(word);
        m_body.append(word, length);
        m_column += int(length);
        // Control words ending in a letter or digit get the blank; symbols such as \{ or \~ end
        // themselves.
        if (length > 1 && (std::isalpha(static_cast<unsigned char>(word[length - 1])) ||
                           std::isdigit(static_cast<unsigned char>(word[length - 1])))) {
            m_body += ' ';
            ++m_column;
        }
    }

    void token(const char *word, int param)
    {
        breakIfLong();
        m_body += word;
        m_body += QByteArray::number(param);
        m_body += ' ';
        // Eight is an allowance for the number and its blank rather than the exact count; the
        // column only needs to be close enough to place line breaks.
        m_column += int(qstrlen(word)) + 8;
    }

    void breakIfLong()
    {
        if (m_column >= kHardLineLength)
            newLine();
    }

    void newLine()
    {
        m_body += '\n';
        m_column = 0;
    }

    // ---- Pictures

    void writeImage(const QTextImageFormat &format)
    {
        // Stored original bytes are reused only when they are PNG or JPEG, the two kinds \pngblip
        // and \jpegblip can carry.
        QByteArray bytes = format.property(ImageBytes).toByteArray();
        QString kind = format.property(ImageKind).toString();
        if (bytes.isEmpty() || (kind != QLatin1String("png") && kind != QLatin1String("jpeg"))) {
            // A picture put in by other means: written as PNG when the document holds it.
            const QVariant resource =
                m_doc.resource(QTextDocument::ImageResource, QUrl(format.name()));
            QImage image = resource.value<QImage>();
            if (image.isNull() && resource.userType() == QMetaType::QByteArray)
                image.loadFromData(resource.toByteArray());
            // A picture that the document cannot give as an image is left out without a trace.
            if (image.isNull())
                return;
            bytes.clear();
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
            kind = QStringLiteral("png");
        }
        const auto intProperty = [&format](int id, int fallback) {
            return format.hasProperty(id) ? format.intProperty(id) : fallback;
        };
        const int width = int(std::lround(format.width()));
        const int height = int(std::lround(format.height()));
        newLine();
        m_body += "{\\pict";
        m_body += kind == QLatin1String("png") ? "\\pngblip" : "\\jpegblip";
        m_body += "\\picw" + QByteArray::number(intProperty(ImagePicW, width));
        m_body += "\\pich" + QByteArray::number(intProperty(ImagePicH, height));
        // Stored sizes win over derived ones. A width of 0 gives a goal of 0, and then \picwgoal
        // is left out.
        const int goalW = intProperty(ImageGoalW, int(std::lround(width * kTwipsPerPixel)));
        const int goalH = intProperty(ImageGoalH, int(std::lround(height * kTwipsPerPixel)));
        if (goalW > 0)
            m_body += "\\picwgoal" + QByteArray::number(goalW);
        if (goalH > 0)
            m_body += "\\pichgoal" + QByteArray::number(goalH);
        const int scaleX = intProperty(ImageScaleX, 100);
        const int scaleY = intProperty(ImageScaleY, 100);
        if (scaleX != 100)
            m_body += "\\picscalex" + QByteArray::number(scaleX);
        if (scaleY != 100)
            m_body += "\\picscaley" + QByteArray::number(scaleY);
        m_body += ' ';
        // Sixty bytes become 120 hex digits per source line.
        for (qsizetype i = 0; i < bytes.size(); i += kHexBytesPerLine) {
            m_body += '\n';
            m_body += bytes.mid(i, kHexBytesPerLine).toHex();
        }
        m_body += "}\n";
        // The picture ends its own line, so text after it starts at column 0.
        m_column = 0;
    }

    const QTextDocument &m_doc;
    QByteArray m_body;
    // Characters on the current source line, as far as the estimates above count them.
    int m_column = 0;
    std::vector<QString> m_fonts;
    std::vector<QRgb> m_colors;
    RunProps m_state;
    // False until the first run, so that setFormat writes \f and \fs unconditionally once.
    bool m_formatWritten = false;
};

} // namespace

// A new Writer per call, since its tables and formatting state only grow while it writes.
QByteArray writeRtf(const QTextDocument &doc, int from, int to)
{
    return Writer(doc).write(from, to);
}

} // namespace rtf
