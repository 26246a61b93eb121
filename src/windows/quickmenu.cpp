#include "windows/quickmenu.h"

#include "editing/quickmenu.h"
#include "host/richtextbox.h"
#include "host/twips.h"
#include "views/editorview.h"

#include <QAction>
#include <QKeyEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>

QuickMenu::QuickMenu(EditorView &editor, QWidget &editorWindow)
    : QWidget(&editorWindow, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_editor(editor), m_editorWindow(editorWindow)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("   Quickmenù"));
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    auto *rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    for (int i = 0; i < 5; ++i) {
        const auto item = static_cast<QuickItem>(i);
        m_items[i] = new QAction(quickMenuCaption(item), this);
        auto *row = new QToolButton(this);
        row->setDefaultAction(m_items[i]);
        row->setToolButtonStyle(Qt::ToolButtonTextOnly);
        row->setAutoRaise(true);
        row->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        row->setStyleSheet(QStringLiteral("QToolButton { text-align: left; padding: 2px 6px; }"));
        rows->addWidget(row);
        connect(m_items[i], &QAction::triggered, this, [this, item] {
            QuickMenuAction(m_editor, item);
            closeToEditor();
        });
        m_rows[i] = row;
    }
    fitWidth();
    setFixedHeight(sizeHint().height());
}

void QuickMenu::fitWidth()
{
    int width = host::twipsToPixels(kDesignWidthTwips);
    for (const QToolButton *row : m_rows)
        width = std::max(width, row->sizeHint().width());
    setFixedWidth(width);
}

void QuickMenu::closeToEditor()
{
    close();
    m_editorWindow.activateWindow();
    m_editor.Editor().setFocus();
}

void QuickMenu::showEvent(QShowEvent *event)
{
    // A torn-off menu to the window manager: no minimise or maximise button (some window
    // managers heed only the type, not the flags). The type is given to the native window, which
    // exists from now on, before it is mapped: made earlier, it would be placed by other rules.
    if (!testAttribute(Qt::WA_X11NetWmWindowTypeMenu))
        setAttribute(Qt::WA_X11NetWmWindowTypeMenu);
    QWidget::showEvent(event);
}

void QuickMenu::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        closeToEditor();
        return;
    }
    QWidget::keyPressEvent(event);
}

QSize QuickMenu::frameSize() const
{
    if (isVisible() && windowHandle())
        return size().grownBy(windowHandle()->frameMargins());
    // Not on screen yet: the window manager's frame is taken to be the editor window's title bar
    // and sides, with a bottom edge as thin as a side (a window of fixed size has no handle to
    // resize it by).
    const QWindow *owner = m_editorWindow.windowHandle();
    const QMargins frame = owner ? owner->frameMargins() : QMargins();
    const int sides = frame.left() + frame.right();
    return size() + QSize(sides, frame.top() + sides / 2);
}

void QuickMenu::PlaceAt(QPoint pointer, QPoint inWindow)
{
    m_pointer = {pointer, inWindow};
    const QSize outer = frameSize();
    const QWindow *owner = m_editorWindow.windowHandle();
    const QMargins ownerFrame = owner ? owner->frameMargins() : QMargins();
    QPoint at = pointer;
    if (inWindow.y() + outer.height() >
        m_editorWindow.height() + ownerFrame.top() + ownerFrame.bottom())
        at.ry() -= outer.height();
    if (inWindow.x() + outer.width() > m_editor.Editor().width())
        at.rx() -= outer.width();
    move(at);
}

void QuickMenu::ShowQuickMenu()
{
    const bool selected = m_editor.Editor().SelLength() != 0;
    for (int i = 0; i < 4; ++i)
        m_items[i]->setEnabled(selected);
    m_items[4]->setText(quickSearchCaption(quickSearchText(m_editor)));
    m_items[2]->setEnabled(true);
    // Wide enough for the search caption; placed again when its width changed.
    const int before = width();
    fitWidth();
    if (width() != before && m_pointer)
        PlaceAt(m_pointer->first, m_pointer->second);
    show();
    raise();
    activateWindow();
}
