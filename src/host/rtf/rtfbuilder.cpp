/*
 * Builds content from a sequence of RTF parsing steps. DocumentBuilder inserts formatted text,
 * paragraphs and images at a QTextCursor, while TextBuilder takes the same calls and keeps only
 * the text, with a CR LF for each paragraph end, a tab between cells and one object replacement
 * character for each picture. Characters collect in a run that is written with a single insertText
 * when the formatting changes, a paragraph ends, a picture arrives or finish is called. A high
 * surrogate waits for the next unit, and a surrogate that has no partner becomes U+FFFD. finish
 * must come last, because it writes the final run and sets the last paragraph's alignment.
 */
#include "rtfbuilder.h"

#include "rtfimage.h"

#include <QCryptographicHash>
#include <QTextBlock>
#include <QTextDocument>
#include <QUrl>

#include <utility>

namespace rtf {

QString imageResourceName(const QByteArray &bytes)
{
    // The name comes from the SHA-1 of the bytes, so identical pictures share one resource name.
    return QStringLiteral("rtfimage:") +
           QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex());
}

namespace detail {

namespace {

constexpr double kTwipsPerPixel = 15.0; // 1440 twips per inch at 96 pixels per inch

// Pixels on screen: the goal size in twips when given, else the picture's own pixels.
double displaySize(int goalTwips, int pixels, int scalePercent)
{
    // A scale from 1 to 10000 percent is applied, and any other value counts as 100%. A goal of
    // 1440 twips gives 96 pixels, or 48 at a scale of 50; a result outside (0, 100000) gives 0,
    // meaning no size.
    const double scale = scalePercent > 0 && scalePercent <= 10000 ? scalePercent / 100.0 : 1;
    const double base = goalTwips > 0 ? goalTwips / kTwipsPerPixel : pixels;
    const double size = base * scale;
    return size > 0 && size < 100000 ? size : 0;
}

} // namespace

CharUse charUse(char16_t u)
{
    // Units Qt would take for paragraph breaks, along with NUL, CR, LF and the object replacement
    // character, never reach the text. Line and paragraph separators end the paragraph.
    switch (u) {
    case 0:
    case u'\r':
    case u'\n':
    case QChar::ObjectReplacementCharacter:
    case 0xFDD0:
    case 0xFDD1:
        return CharUse::Dropped;
    case 0x2028:
    case 0x2029:
        return CharUse::ParagraphEnd;
    default:
        return CharUse::Text;
    }
}

size_t qHash(const CharProps &p, size_t seed)
{
    // The four flags are packed into the bits of one int and hashed together with the other
    // fields.
    const int flags = int(p.bold) | int(p.italic) << 1 | int(p.underline) << 2 | int(p.strike) << 3;
    return qHashMulti(seed, p.font, p.halfPoints, p.fore, p.back, flags);
}

// Records whether the paragraph being inserted into already holds text before or after the cursor;
// length() - 1 leaves out the block's separator. For a block "ab" with the cursor at 2,
// m_textBefore is true and m_textAfter is false.
DocumentBuilder::DocumentBuilder(QTextCursor &cursor)
    : m_cursor(cursor), m_textBefore(cursor.positionInBlock() > 0),
      m_textAfter(cursor.positionInBlock() < cursor.block().length() - 1),
      m_baseAlignment(cursor.blockFormat().alignment()), m_lastAlignment(m_baseAlignment)
{}

void DocumentBuilder::setFontName(int number, const QString &name)
{
    // An empty name never replaces a known one, but it is stored for a number not seen before.
    if (!name.isEmpty() || !m_fontNames.contains(number))
        m_fontNames.insert(number, name);
    // Cached formats contain family names and table colours, so any change to the font or colour
    // tables empties the cache.
    m_formats.clear();
}

void DocumentBuilder::setDefaultFont(int number)
{
    m_defaultFont = number;
    m_formats.clear();
}

void DocumentBuilder::clearColors()
{
    m_colors.clear();
    m_formats.clear();
}

void DocumentBuilder::addColor(const QColor &color)
{
    m_colors.push_back(color);
    m_formats.clear();
}

void DocumentBuilder::appendCharacter(char16_t u, const CharProps &chars, const ParaProps &para)
{
    // A high surrogate that is still waiting becomes U+FFFD before this one starts to wait.
    if (QChar::isHighSurrogate(u)) {
        dropLoneSurrogate(chars, para);
        m_highSurrogate = u;
        return;
    }
    if (QChar::isLowSurrogate(u)) {
        if (!m_highSurrogate) {
            const char16_t replacement = 0xFFFD;
            appendUnits(&replacement, 1, chars, para);
            return;
        }
        const char16_t pair[2] = {m_highSurrogate, u};
        m_highSurrogate = 0;
        appendUnits(pair, 2, chars, para);
        return;
    }
    // Any other unit first turns a waiting high surrogate into U+FFFD.
    dropLoneSurrogate(chars, para);
    switch (charUse(u)) {
    case CharUse::Dropped:
        return;
    case CharUse::ParagraphEnd:
        endParagraph(chars, para);
        return;
    case CharUse::Text:
        appendUnits(&u, 1, chars, para);
    }
}

void DocumentBuilder::appendLatin1(QLatin1StringView text, const CharProps &chars,
                                   const ParaProps &para)
{
    dropLoneSurrogate(chars, para);
    startRun(chars, para);
    m_run.append(text);
}

void DocumentBuilder::appendPicture(const Picture &picture, const CharProps &chars,
                                    const ParaProps &para)
{
    // Only PNG and JPEG pictures with data are inserted; any other kind is ignored.
    if ((picture.kind != Picture::Png && picture.kind != Picture::Jpeg) || picture.data.isEmpty())
        return;
    const QString name = imageResourceName(picture.data);
    m_cursor.document()->addResource(QTextDocument::ImageResource, QUrl(name), picture.data);

    QTextImageFormat format;
    format.merge(charFormat(chars));
    format.setName(name);
    // The source bytes, kind and sizes are kept in properties of the format next to the computed
    // display size.
    format.setProperty(ImageBytes, picture.data);
    format.setProperty(ImageKind, picture.kind == Picture::Png ? QStringLiteral("png")
                                                               : QStringLiteral("jpeg"));
    format.setProperty(ImagePicW, picture.picW);
    format.setProperty(ImagePicH, picture.picH);
    if (picture.goalW > 0)
        format.setProperty(ImageGoalW, picture.goalW);
    if (picture.goalH > 0)
        format.setProperty(ImageGoalH, picture.goalH);
    format.setProperty(ImageScaleX, picture.scaleX);
    format.setProperty(ImageScaleY, picture.scaleY);
    const double width = displaySize(picture.goalW, picture.picW, picture.scaleX);
    const double height = displaySize(picture.goalH, picture.picH, picture.scaleY);
    // A dimension is set only when displaySize finds a usable value for it.
    if (width > 0)
        format.setWidth(width);
    if (height > 0)
        format.setHeight(height);

    dropLoneSurrogate(chars, para);
    startRun(chars, para);
    // Text already in the run is written first, so the image lands after it; startRun also writes
    // a pending cell tab.
    flushRun();
    m_cursor.insertImage(format);
}

void DocumentBuilder::endParagraph(const CharProps &chars, const ParaProps &para)
{
    dropLoneSurrogate(chars, para);
    emitPendingCell(chars, para);
    flushRun();
    // The paragraph the text went into keeps its alignment when it had text before it.
    applyAlignment(m_firstParagraph && m_textBefore ? m_baseAlignment : alignmentOf(para));
    m_firstParagraph = false;
    m_paragraphHasContent = false;
    m_lastAlignment = alignmentOf(para);
    // The new paragraph takes on the current block format and starts in the formatting of chars.
    m_cursor.insertBlock(m_cursor.blockFormat(), charFormat(chars));
}

void DocumentBuilder::endLine(const CharProps &chars, const ParaProps &para)
{
    endParagraph(chars, para);
    // The paragraph is marked as having content, so a following \sect ends one more paragraph
    // after this line break.
    m_paragraphHasContent = true;
}

void DocumentBuilder::endSection(const CharProps &chars, const ParaProps &para)
{
    // Writers put \sect after the \par of the section's last paragraph.
    if (m_paragraphHasContent || m_pendingCell)
        endParagraph(chars, para);
}

void DocumentBuilder::endCell(const CharProps &chars, const ParaProps &para)
{
    // The tab of the previous cell is written now, and this cell's tab waits until more content
    // follows in the row. endRow drops the last one, so cells "a" and "b" give "a\tb".
    emitPendingCell(chars, para);
    m_pendingCell = true;
}

void DocumentBuilder::endRow(const CharProps &chars, const ParaProps &para)
{
    m_pendingCell = false;
    endParagraph(chars, para);
}

void DocumentBuilder::noteAlignment(const ParaProps &para)
{
    // Records the alignment that finish applies to a last paragraph with no \par.
    m_lastAlignment = alignmentOf(para);
}

void DocumentBuilder::finish()
{
    // The last paragraph has no \par, and the groups that gave its alignment may have closed:
    // it keeps the alignment in force at its last text or alignment word.
    const Qt::Alignment align = m_lastAlignment;
    const CharProps chars = m_runProps;
    // The last paragraph uses the formatting of the final run and treats its alignment as given.
    const ParaProps para{align, true};
    dropLoneSurrogate(chars, para);
    emitPendingCell(chars, para);
    flushRun();
    // A paragraph that holds text of the one the source went into (before or after the insertion
    // point) keeps that paragraph's alignment.
    const bool joined = m_textAfter || (m_firstParagraph && m_textBefore);
    applyAlignment(joined ? m_baseAlignment : align);
}

Qt::Alignment DocumentBuilder::alignmentOf(const ParaProps &para) const
{
    // A paragraph that gives no alignment of its own takes the base alignment of the insertion
    // paragraph.
    return para.alignGiven ? para.align : m_baseAlignment;
}

// Opens a run in the given formatting, ending the previous one if it differs.
void DocumentBuilder::startRun(const CharProps &chars, const ParaProps &para)
{
    emitPendingCell(chars, para);
    m_paragraphHasContent = true;
    m_lastAlignment = alignmentOf(para);
    // An empty run takes the new formatting directly; different formatting first writes out the
    // text held so far.
    if (m_run.isEmpty()) {
        m_runProps = chars;
    } else if (!(m_runProps == chars)) {
        flushRun();
        m_runProps = chars;
    }
}

void DocumentBuilder::appendUnits(const char16_t *units, qsizetype count, const CharProps &chars,
                                  const ParaProps &para)
{
    startRun(chars, para);
    // char16_t and QChar share the same 16-bit layout, so the units are appended directly.
    m_run.append(reinterpret_cast<const QChar *>(units), count);
}

void DocumentBuilder::dropLoneSurrogate(const CharProps &chars, const ParaProps &para)
{
    if (!m_highSurrogate)
        return;
    m_highSurrogate = 0;
    const char16_t replacement = 0xFFFD;
    appendUnits(&replacement, 1, chars, para);
}

void DocumentBuilder::emitPendingCell(const CharProps &chars, const ParaProps &para)
{
    if (!m_pendingCell)
        return;
    m_pendingCell = false;
    const char16_t tab = u'\t';
    appendUnits(&tab, 1, chars, para);
}

void DocumentBuilder::flushRun()
{
    if (m_run.isEmpty())
        return;
    m_cursor.insertText(m_run, charFormat(m_runProps));
    // resize(0) empties the run but keeps its capacity for the next one.
    m_run.resize(0);
}

void DocumentBuilder::applyAlignment(Qt::Alignment align)
{
    QTextBlockFormat format = m_cursor.blockFormat();
    // The block format is left alone when the alignment already matches.
    if (format.alignment() == align)
        return;
    format.setAlignment(align);
    m_cursor.setBlockFormat(format);
}

const QTextCharFormat &DocumentBuilder::charFormat(const CharProps &props)
{
    // Formats are cached per CharProps; each caller here uses the returned reference at once.
    const auto found = m_formats.constFind(props);
    if (found != m_formats.cend())
        return *found;
    QTextCharFormat format;
    format.setFontFamilies({fontFamily(props.font)});
    // Sizes arrive in half points: 24 gives 12 points.
    format.setFontPointSize(props.halfPoints / 2.0);
    format.setFontWeight(props.bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(props.italic);
    format.setFontUnderline(props.underline);
    format.setFontStrikeOut(props.strike);
    // Index 0 and any index outside the table give an invalid colour, so no foreground or
    // background is set.
    const QColor fore = tableColor(props.fore);
    if (fore.isValid())
        format.setForeground(fore);
    const QColor back = tableColor(props.back);
    if (back.isValid())
        format.setBackground(back);
    return *m_formats.insert(props, format);
}

QString DocumentBuilder::fontFamily(int font) const
{
    // A negative number, or a name that is missing or empty, falls back to the default font, and
    // then to Times New Roman.
    auto found = m_fontNames.constFind(font < 0 ? m_defaultFont : font);
    if (found == m_fontNames.cend() || found->isEmpty())
        found = m_fontNames.constFind(m_defaultFont);
    if (found == m_fontNames.cend() || found->isEmpty())
        return QStringLiteral("Times New Roman");
    return *found;
}

QColor DocumentBuilder::tableColor(int index) const
{
    return index > 0 && index < int(m_colors.size()) ? m_colors[size_t(index)] : QColor();
}

// ---- TextBuilder: each step as DocumentBuilder takes it, the text alone kept.

void TextBuilder::appendCharacter(char16_t u, const CharProps &chars, const ParaProps &para)
{
    // Applies the same surrogate rules as DocumentBuilder, so both builders produce the same
    // characters.
    if (QChar::isHighSurrogate(u)) {
        dropLoneSurrogate();
        m_highSurrogate = u;
        return;
    }
    if (QChar::isLowSurrogate(u)) {
        startRun();
        if (!m_highSurrogate) {
            m_text.append(QChar(QChar::ReplacementCharacter));
            return;
        }
        m_text.append(QChar(std::exchange(m_highSurrogate, 0)));
        m_text.append(QChar(u));
        return;
    }
    dropLoneSurrogate();
    switch (charUse(u)) {
    case CharUse::Dropped:
        return;
    case CharUse::ParagraphEnd:
        endParagraph(chars, para);
        return;
    case CharUse::Text:
        startRun();
        m_text.append(QChar(u));
    }
}

void TextBuilder::appendLatin1(QLatin1StringView text, const CharProps &, const ParaProps &)
{
    dropLoneSurrogate();
    startRun();
    m_text.append(text);
}

void TextBuilder::appendPicture(const Picture &picture, const CharProps &, const ParaProps &)
{
    if ((picture.kind != Picture::Png && picture.kind != Picture::Jpeg) || picture.data.isEmpty())
        return;
    dropLoneSurrogate();
    startRun();
    // A picture becomes the one character it occupies in the document, and only for the kinds
    // DocumentBuilder inserts.
    m_text.append(QChar(QChar::ObjectReplacementCharacter));
}

void TextBuilder::endParagraph(const CharProps &, const ParaProps &)
{
    dropLoneSurrogate();
    emitPendingCell();
    m_paragraphHasContent = false;
    // Each paragraph end becomes a CR LF, as in Text.
    m_text.append(u"\r\n");
}

void TextBuilder::endLine(const CharProps &chars, const ParaProps &para)
{
    endParagraph(chars, para);
    m_paragraphHasContent = true;
}

void TextBuilder::endSection(const CharProps &chars, const ParaProps &para)
{
    if (m_paragraphHasContent || m_pendingCell)
        endParagraph(chars, para);
}

void TextBuilder::endCell(const CharProps &, const ParaProps &)
{
    emitPendingCell();
    m_pendingCell = true;
}

void TextBuilder::endRow(const CharProps &chars, const ParaProps &para)
{
    m_pendingCell = false;
    endParagraph(chars, para);
}

void TextBuilder::finish()
{
    // No break follows the last paragraph, matching Text, which never shows the document's final
    // separator.
    dropLoneSurrogate();
    emitPendingCell();
}

void TextBuilder::startRun()
{
    emitPendingCell();
    m_paragraphHasContent = true;
}

void TextBuilder::dropLoneSurrogate()
{
    if (!m_highSurrogate)
        return;
    m_highSurrogate = 0;
    startRun();
    m_text.append(QChar(QChar::ReplacementCharacter));
}

void TextBuilder::emitPendingCell()
{
    if (!m_pendingCell)
        return;
    m_pendingCell = false;
    // The tab counts as content, so a following \sect still ends the paragraph.
    m_paragraphHasContent = true;
    m_text.append(u'\t');
}

} // namespace detail

} // namespace rtf
