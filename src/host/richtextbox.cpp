// RichTextBox: its construction, files and the properties of the control. Its other jobs have files
// of their own: richtextboxtext.cpp (the Text cache, positions), richtextboxedit.cpp (assignments),
// richtextboxreplace.cpp (many ranges at once), richtextboxundo.cpp (undo steps),
// richtextboxselection.cpp (selection, formatting, Find), richtextboxlayout.cpp (layout and
// display lines), richtextboxevents.cpp (keyboard, mouse, painting).
#include "host/richtextbox.h"
#include "host/richtextboxinternal.h"

#include "host/rtf/rtfreader.h"
#include "host/rtf/rtfwriter.h"
#include "host/twips.h"
#include "host/viewlayout.h"

#include <QFile>
#include <QScrollBar>
#include <QTextDocument>

using namespace host::detail;

RichTextBox::RichTextBox(QWidget *parent) : QTextEdit(parent)
{
    // QTextEdit itself does not take pasted or dropped HTML as formatting.
    setAcceptRichText(false);
    setContextMenuPolicy(Qt::NoContextMenu);
    setUndoRedoEnabled(true);
    // The wrap width is set in pixels by applyWrapWidth, from RightMargin or from the box's width.
    setLineWrapMode(QTextEdit::FixedPixelWidth);
    document()->setDocumentMargin(0);
    // Recorded before contentsChange is connected, so the first change is compared with the
    // paragraphs the document starts with.
    m_blockCount = document()->blockCount();
    connect(document(), &QTextDocument::contentsChange, this, &RichTextBox::onContentsChange);
    // The caret moved by the user (or by anyone but selectText): the selection is the document's.
    const auto forgetGiven = [this] {
        // selectText sets m_selectingText while it moves the cursor, so its own moves keep the
        // given selection.
        if (!m_selectingText)
            m_given.reset();
    };
    connect(this, &QTextEdit::cursorPositionChanged, this, forgetGiven);
    connect(this, &QTextEdit::selectionChanged, this, forgetGiven);
    m_countTimer.setSingleShot(true);
    // A zero-interval single shot: countLinesWhileIdle runs once the pending events are handled,
    // not during the edit that started it.
    m_countTimer.setInterval(0);
    connect(&m_countTimer, &QTimer::timeout, this, &RichTextBox::countLinesWhileIdle);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        // Only with our own layout, and not while the view scrolls for a new size. For example,
        // value 500 in a block whose top is at 420 gives offset 80.
        if (m_view && !m_holdingAnchor) {
            m_anchorBlock = m_view->blockAt(value);
            m_anchorOffset = value - m_view->blockTop(m_anchorBlock);
        }
    });
}

// --- files --------------------------------------------------------------------------------

bool RichTextBox::LoadFile(const QString &path, FileKind kind)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    // A read error after a successful open also leaves the content unchanged.
    if (file.error() != QFileDevice::NoError)
        return false;
    // An RTF load falls back to plain decoding when the bytes are not RTF source.
    if (kind == FileKind::Rtf && rtf::isRtfSource(bytes)) {
        suspendLayout();
        QTextCursor c(document());
        c.select(QTextCursor::Document);
        insertRtfSource(c, bytes);
        // After an RTF load, a later plain-text save writes in the default form.
        m_fileForm = host::TextFileForm{};
    } else {
        host::DecodedText decoded = host::decodeText(bytes);
        m_fileForm = decoded.form;
        SetText(decoded.text);
    }
    // Puts the caret at the start and empties the selection.
    SetSelStart(0);
    return true;
}

bool RichTextBox::SaveFile(const QString &path, FileKind kind)
{
    if (kind == FileKind::Rtf)
        return host::writeFileAtomically(path, rtf::writeRtf(*document()));
    const host::EditedText::Pieces text = m_text.pieces();
    // Writes from the pieces without joining them into one string; only a Written result counts as
    // success.
    return host::replaceFile(path, [&](host::ByteSink &sink) {
               return host::encodeTextTo(text.parts, m_fileForm, sink);
           }) == host::WriteResult::Written;
}

// --- control properties -------------------------------------------------------------------

void RichTextBox::SetRightMargin(double twips)
{
    m_rightMargin = twips;
    applyWrapWidth();
}

void RichTextBox::SetLocked(bool locked)
{
    m_locked = locked;
    setReadOnly(locked);
    // setReadOnly(false) gives the editing flags back when the box is unlocked.
    if (locked) // still a caret and a selection, as the reader expects
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

int32_t RichTextBox::BackColor() const
{
    return toColor(palette().color(QPalette::Base));
}

void RichTextBox::SetBackColor(int32_t color)
{
    QPalette p = palette();
    p.setColor(QPalette::Base, fromColor(color));
    setPalette(p);
}

double RichTextBox::Left() const
{
    return host::geometryTwips(this).left;
}
double RichTextBox::Top() const
{
    return host::geometryTwips(this).top;
}
double RichTextBox::Width() const
{
    return host::geometryTwips(this).width;
}
double RichTextBox::Height() const
{
    return host::geometryTwips(this).height;
}
void RichTextBox::SetLeft(double twips)
{
    host::setLeftTwips(this, twips);
}
void RichTextBox::SetTop(double twips)
{
    host::setTopTwips(this, twips);
}

void RichTextBox::SetWidth(double twips)
{
    host::setWidthTwips(this, twips);
    // Without a margin of its own, the wrap follows the width, so it is applied again.
    if (m_rightMargin <= 0)
        applyWrapWidth();
}

void RichTextBox::SetHeight(double twips)
{
    host::setHeightTwips(this, twips);
}

void RichTextBox::SetMousePointer(MousePointer pointer)
{
    m_pointer = pointer;
    switch (pointer) {
    case MousePointer::Hourglass:
        viewport()->setCursor(Qt::WaitCursor);
        break;
    case MousePointer::Custom:
        viewport()->setCursor(m_mouseIcon);
        break;
    default:
        viewport()->setCursor(Qt::IBeamCursor);
        break;
    }
}

void RichTextBox::SetMouseIcon(const QCursor &cursor)
{
    m_mouseIcon = cursor;
    // A new icon shows at once only while Custom is the pointer in effect; otherwise it waits for
    // SetMousePointer.
    if (m_pointer == MousePointer::Custom)
        viewport()->setCursor(cursor);
}
