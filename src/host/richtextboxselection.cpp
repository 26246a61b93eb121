// The selection of RichTextBox in Text positions, its formatting, and Find.
#include "host/richtextbox.h"
#include "host/richtextboxinternal.h"

#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>

using namespace host::detail;

// --- selection ---------------------------------------------------------------------------

void RichTextBox::selectText(int32_t start, int32_t end)
{
    // Both ends are clamped to Text and the end is kept at or after the start, so a reversed range
    // collapses to an empty one: selectText(7, 3) on a 10-character Text selects nothing at 7.
    start = std::clamp<int32_t>(start, 0, TextLength());
    end = std::clamp<int32_t>(end, start, TextLength());
    QTextCursor c = textCursor();
    // Text positions become document positions; one that falls inside a CR LF maps to the single
    // paragraph break it stands for.
    c.setPosition(textToDocPos(start));
    c.setPosition(textToDocPos(end), QTextCursor::KeepAnchor);
    // m_selectingText is true only while setTextCursor runs, so anything reached from that call
    // can tell the selection came from here.
    m_selectingText = true;
    setTextCursor(c);
    m_selectingText = false;
    const QTextCursor now = textCursor();
    // The Text range asked for is kept with the cursor as it was set and the Text revision,
    // because two Text positions inside one CR LF map to the same document position and the cursor
    // alone could not give the range back.
    m_given = GivenSelection{{start, end - start}, now.anchor(), now.position(), m_textRevision};
}

// Gives back the range selectText stored only while Text is unchanged and the cursor still has
// exactly that anchor and position; any edit or cursor move makes the callers read the cursor
// instead.
std::optional<TextRange> RichTextBox::givenSelection() const
{
    if (!m_given || m_given->revision != m_textRevision)
        return std::nullopt;
    const QTextCursor c = textCursor();
    if (c.anchor() != m_given->anchor || c.position() != m_given->position)
        return std::nullopt;
    return m_given->range;
}

int32_t RichTextBox::SelStart() const
{
    if (const std::optional<TextRange> given = givenSelection())
        return given->start;
    return docToTextPos(textCursor().selectionStart());
}

void RichTextBox::SetSelStart(int32_t pos)
{
    selectText(pos, pos);
}

int32_t RichTextBox::SelLength() const
{
    if (const std::optional<TextRange> given = givenSelection())
        return given->length;
    const QTextCursor c = textCursor();
    // Measured in Text, so a selected paragraph break counts as two characters.
    return docToTextPos(c.selectionEnd()) - docToTextPos(c.selectionStart());
}

void RichTextBox::SetSelLength(int32_t length)
{
    const std::optional<TextRange> given = givenSelection();
    const int32_t start = given ? given->start : docToTextPos(textCursor().selectionStart());
    // The start stays where it is, and a negative length selects nothing.
    selectText(start, start + std::max<int32_t>(length, 0));
}

QString RichTextBox::SelText() const
{
    if (const std::optional<TextRange> given = givenSelection())
        return m_text.mid(given->start, given->length);
    const QTextCursor c = textCursor();
    const int32_t start = docToTextPos(c.selectionStart());
    return m_text.mid(start, docToTextPos(c.selectionEnd()) - start);
}

// --- formatting ----------------------------------------------------------------------------

void RichTextBox::mergeSelectionFormat(const QTextCharFormat &format)
{
    // Without a selection, the merge only changes the format of text typed next, so no edit is
    // noted and no undo step is opened.
    QTextCursor c = textCursor();
    if (!c.hasSelection()) {
        // Only the format of what comes next changes: nothing to undo.
        c.mergeCharFormat(format);
        setTextCursor(c);
        return;
    }
    // The edit is noted before the merge, which is wrapped in beginEdit/endEdit so it becomes one
    // undo step, or joins the open step of an EditGroup.
    noteProgramEdit(c.selectionEnd() - c.selectionStart());
    beginEdit(c);
    c.mergeCharFormat(format);
    endEdit(c);
    setTextCursor(c);
}

// Gives the property when every fragment touching the selection has the same value and nullopt
// when any two differ; with no selection, the value comes from the cursor's format.
template <typename T, typename Get> std::optional<T> RichTextBox::uniformCharProperty(Get get) const
{
    const QTextCursor c = textCursor();
    if (!c.hasSelection())
        return get(c.charFormat());
    const int from = c.selectionStart();
    const int to = c.selectionEnd();
    std::optional<T> value;
    for (QTextBlock b = document()->findBlock(from); b.isValid() && b.position() < to;
         b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            // A fragment counts if any part of it lies inside [from, to).
            if (f.position() + f.length() <= from || f.position() >= to)
                continue;
            const T v = get(f.charFormat());
            if (!value)
                value = v;
            else if (!(*value == v))
                return std::nullopt;
        }
    }
    if (!value) // only empty paragraphs selected
        return get(c.charFormat());
    return value;
}

std::optional<QString> RichTextBox::SelFontName() const
{
    return uniformCharProperty<QString>([](const QTextCharFormat &f) {
        const QStringList families = f.fontFamilies().toStringList();
        // The font's family is the fallback when the format lists no families.
        return families.isEmpty() ? f.font().family() : families.first();
    });
}

void RichTextBox::SetSelFontName(const QString &name)
{
    QTextCharFormat f;
    f.setFontFamilies(QStringList{name});
    mergeSelectionFormat(f);
}

std::optional<double> RichTextBox::SelFontSize() const
{
    return uniformCharProperty<double>([](const QTextCharFormat &f) {
        return f.hasProperty(QTextFormat::FontPointSize) ? f.fontPointSize()
                                                         : f.font().pointSizeF();
    });
}

void RichTextBox::SetSelFontSize(double points)
{
    // Sizes of zero or less are ignored, leaving the selection unchanged.
    if (points <= 0)
        return;
    QTextCharFormat f;
    f.setFontPointSize(points);
    mergeSelectionFormat(f);
}

std::optional<bool> RichTextBox::SelBold() const
{
    return uniformCharProperty<bool>(
        [](const QTextCharFormat &f) { return f.fontWeight() >= QFont::DemiBold; });
}

void RichTextBox::SetSelBold(bool on)
{
    QTextCharFormat f;
    f.setFontWeight(on ? QFont::Bold : QFont::Normal);
    mergeSelectionFormat(f);
}

std::optional<bool> RichTextBox::SelItalic() const
{
    return uniformCharProperty<bool>([](const QTextCharFormat &f) { return f.fontItalic(); });
}

void RichTextBox::SetSelItalic(bool on)
{
    QTextCharFormat f;
    f.setFontItalic(on);
    mergeSelectionFormat(f);
}

std::optional<bool> RichTextBox::SelUnderline() const
{
    return uniformCharProperty<bool>([](const QTextCharFormat &f) { return f.fontUnderline(); });
}

void RichTextBox::SetSelUnderline(bool on)
{
    QTextCharFormat f;
    f.setFontUnderline(on);
    mergeSelectionFormat(f);
}

std::optional<bool> RichTextBox::SelStrikeThru() const
{
    return uniformCharProperty<bool>([](const QTextCharFormat &f) { return f.fontStrikeOut(); });
}

void RichTextBox::SetSelStrikeThru(bool on)
{
    QTextCharFormat f;
    f.setFontStrikeOut(on);
    mergeSelectionFormat(f);
}

std::optional<int32_t> RichTextBox::SelColor() const
{
    // Text with no foreground brush of its own reads as the palette's text colour.
    const QColor fallback = palette().color(QPalette::Text);
    return uniformCharProperty<int32_t>([fallback](const QTextCharFormat &f) {
        return toColor(f.hasProperty(QTextFormat::ForegroundBrush) ? f.foreground().color()
                                                                   : fallback);
    });
}

void RichTextBox::SetSelColor(int32_t color)
{
    QTextCharFormat f;
    f.setForeground(fromColor(color));
    mergeSelectionFormat(f);
}

std::optional<int16_t> RichTextBox::SelAlignment() const
{
    const QTextCursor c = textCursor();
    // Right maps to 1 and centre to 2; any other alignment, justified included, reads as 0. Right
    // is tested first.
    auto code = [](Qt::Alignment a) -> int16_t {
        if (a & Qt::AlignRight)
            return 1;
        if (a & Qt::AlignHCenter)
            return 2;
        return 0;
    };
    QTextBlock b = document()->findBlock(c.selectionStart());
    const int16_t first = code(b.blockFormat().alignment());
    // The test uses <= on the selection end, so a selection ending exactly where a paragraph
    // begins takes that paragraph into account as well.
    for (; b.isValid() && b.position() <= c.selectionEnd(); b = b.next()) {
        if (code(b.blockFormat().alignment()) != first)
            return std::nullopt;
    }
    return first;
}

void RichTextBox::SetSelAlignment(int16_t alignment)
{
    QTextBlockFormat f;
    // Any code other than 1 or 2 gives left alignment.
    f.setAlignment(alignment == 1   ? Qt::AlignRight
                   : alignment == 2 ? Qt::AlignHCenter
                                    : Qt::AlignLeft);
    QTextCursor c = textCursor();
    // The edit is noted and an undo step opened even with no selection, since the block format
    // still changes the cursor's paragraph.
    noteProgramEdit(c.selectionEnd() - c.selectionStart());
    beginEdit(c);
    c.mergeBlockFormat(f);
    endEdit(c);
}

int32_t RichTextBox::Find(const QString &text, int32_t start, int options)
{
    // Empty search text, or a start at or past the end of Text, gives -1 and leaves the selection
    // unchanged.
    if (text.isEmpty())
        return -1;
    start = std::max<int32_t>(start, 0);
    if (start >= TextLength())
        return -1;
    // Only the kFindMatchCase bit of options is read here.
    const auto cs = (options & kFindMatchCase) ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // The search runs in Text, so the hit is a Text position in which each paragraph break counts
    // as two characters.
    const auto hit = static_cast<int32_t>(m_text.text().indexOf(text, start, cs));
    if (hit < 0)
        return -1;
    // The match is selected through selectText, so SelStart and SelLength report exactly the hit,
    // even when it begins inside a CR LF.
    selectText(hit, hit + static_cast<int32_t>(text.size()));
    ScrollToCaret();
    return hit;
}
