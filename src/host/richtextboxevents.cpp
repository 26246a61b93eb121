// What RichTextBox does with the keyboard, the mouse, painting and pasting, and the events it
// raises for the program's handlers.
#include "host/richtextbox.h"

#include "host/twips.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>

namespace {

constexpr QChar kFormFeed(0x0C);

// What the user's keyboard reports, as the key codes and shift flags the program's handlers use.
int shiftFlags(Qt::KeyboardModifiers m)
{
    return ((m & Qt::ShiftModifier) ? 1 : 0) | ((m & Qt::ControlModifier) ? 2 : 0) |
           ((m & Qt::AltModifier) ? 4 : 0);
}

int keyCode(const QKeyEvent *event)
{
    const int key = event->key();
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return key; // same codes as ASCII capitals and digits
    switch (key) {
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Tab:
        return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Shift:
        return 16;
    case Qt::Key_Control:
        return 17;
    case Qt::Key_Alt:
        return 18;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Space:
        return 32;
    case Qt::Key_PageUp:
        return 33;
    case Qt::Key_PageDown:
        return 34;
    case Qt::Key_End:
        return 35;
    case Qt::Key_Home:
        return 36;
    case Qt::Key_Left:
        return 37;
    case Qt::Key_Up:
        return 38;
    case Qt::Key_Right:
        return 39;
    case Qt::Key_Down:
        return 40;
    case Qt::Key_Insert:
        return 45;
    case Qt::Key_Delete:
        return 46;
    default:
        break;
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return 112 + (key - Qt::Key_F1);
    return 0;
}

int mouseButton(Qt::MouseButton b)
{
    switch (b) {
    case Qt::LeftButton:
        return 1;
    case Qt::RightButton:
        return 2;
    case Qt::MiddleButton:
        return 4;
    default:
        return 0;
    }
}

int mouseButtons(Qt::MouseButtons b)
{
    return ((b & Qt::LeftButton) ? 1 : 0) | ((b & Qt::RightButton) ? 2 : 0) |
           ((b & Qt::MiddleButton) ? 4 : 0);
}

} // namespace

void RichTextBox::keyPressEvent(QKeyEvent *event)
{
    resumeLayout();
    emit KeyDown(keyCode(event), shiftFlags(event->modifiers()));
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && (mods & Qt::ShiftModifier)) {
        // Shift+Enter would put a line separator, which is no line end of Text: it ends the
        // paragraph as Enter does.
        QKeyEvent plain(event->type(), key, event->modifiers() & ~Qt::ShiftModifier, event->text(),
                        event->isAutoRepeat(), event->count());
        QTextEdit::keyPressEvent(&plain);
        event->setAccepted(plain.isAccepted());
        return;
    }
    // Alt with a key is a command's key, as in every desktop program, never text: typed into the
    // document it would change the reader's text behind their back. AltGr, which types
    // characters, is no Alt.
    if ((mods & Qt::AltModifier) && !(mods & Qt::ControlModifier) && !event->text().isEmpty() &&
        event->text().at(0).isPrint()) {
        event->ignore();
        return;
    }
    if (key == Qt::Key_Y && mods == Qt::ControlModifier) {
        if (!isReadOnly())
            redo();
        event->accept();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

void RichTextBox::mousePressEvent(QMouseEvent *event)
{
    resumeLayout();
    // A press soon after a double click is the third press of a triple click.
    m_inMultiClick = m_sinceDoubleClick.isValid() &&
                     m_sinceDoubleClick.elapsed() < QApplication::doubleClickInterval();
    QTextEdit::mousePressEvent(event);
    const QPointF p = event->position();
    emit MouseDown(mouseButton(event->button()), shiftFlags(event->modifiers()),
                   host::pixelsToTwips(p.x()), host::pixelsToTwips(p.y()));
}

void RichTextBox::mouseMoveEvent(QMouseEvent *event)
{
    QTextEdit::mouseMoveEvent(event);
    const QPointF p = event->position();
    emit MouseMove(mouseButtons(event->buttons()), shiftFlags(event->modifiers()),
                   host::pixelsToTwips(p.x()), host::pixelsToTwips(p.y()));
}

void RichTextBox::mouseReleaseEvent(QMouseEvent *event)
{
    QTextEdit::mouseReleaseEvent(event);
    if (m_inMultiClick)
        return; // the first click of the series was the click
    if (viewport()->rect().contains(event->position().toPoint()))
        emit Click();
}

void RichTextBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    m_inMultiClick = true;
    m_sinceDoubleClick.start();
    QTextEdit::mouseDoubleClickEvent(event);
    emit DblClick();
}

void RichTextBox::focusInEvent(QFocusEvent *event)
{
    QTextEdit::focusInEvent(event);
    emit GotFocus();
}

void RichTextBox::changeEvent(QEvent *event)
{
    QTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        invalidateLines(0);
}

void RichTextBox::paintEvent(QPaintEvent *event)
{
    resumeLayout();
    QTextEdit::paintEvent(event);
    // A form feed is a page break: draw a small mark where it stands so the user sees it. Only
    // the paragraphs in view are looked at: a paint never reads a whole book.
    const QTextCursor first = cursorForPosition(QPoint(0, 0));
    const QTextCursor last = cursorForPosition(QPoint(viewport()->width(), viewport()->height()));
    std::optional<QPainter> painter;
    for (QTextBlock b = document()->findBlock(first.position());
         b.isValid() && b.position() <= last.position(); b = b.next()) {
        // Only the characters in view: a paragraph may be a whole book without a line end.
        const int from = std::max(first.position(), b.position());
        const int to = std::min(last.position() + 1, b.position() + b.length() - 1);
        if (to <= from)
            continue;
        QTextCursor seen(document());
        seen.setPosition(from);
        seen.setPosition(to, QTextCursor::KeepAnchor);
        const QString text = seen.selectedText();
        for (qsizetype i = text.indexOf(kFormFeed); i >= 0; i = text.indexOf(kFormFeed, i + 1)) {
            if (!painter) {
                painter.emplace(viewport());
                painter->setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DashLine));
            }
            QTextCursor at(document());
            at.setPosition(from + static_cast<int>(i));
            const QRect r = cursorRect(at);
            const int w = std::max(6, r.height() / 2);
            painter->drawRect(r.left() + 1, r.top() + r.height() / 4, w, r.height() / 2);
        }
    }
}

bool RichTextBox::canInsertFromMimeData(const QMimeData *source) const
{
    return source->hasText();
}

void RichTextBox::insertFromMimeData(const QMimeData *source)
{
    // What the user pastes is taken as text, with the format at the caret.
    if (source->hasText())
        SetSelText(source->text());
}
