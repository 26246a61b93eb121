/*
 * Builds the quick menu as a column of five flat tool buttons, each showing one QAction in Azio
 * whose caption comes from quickMenuCaption for the matching QuickItem. PlaceAt positions the
 * window before it is shown, using frameSize to guess the border a window manager will add.
 * ShowQuickMenu then sets which actions are enabled and shows the window. Triggering any action
 * runs QuickMenuAction on the editor, closes the window (which deletes it) and gives the focus
 * back to the editor box.
 */
#include "windows/azione.h"

#include "editing/quickmenu.h"
#include "host/richtextbox.h"
#include "host/twips.h"
#include "views/editorview.h"

#include <QAction>
#include <QToolButton>
#include <QVBoxLayout>

Azione::Azione(EditorView &editor, QWidget &editorWindow)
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
        Azio[i] = new QAction(quickMenuCaption(item), this);
        auto *row = new QToolButton(this);
        row->setDefaultAction(Azio[i]);
        row->setToolButtonStyle(Qt::ToolButtonTextOnly);
        row->setAutoRaise(true);
        row->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        row->setStyleSheet(QStringLiteral("QToolButton { text-align: left; padding: 2px 6px; }"));
        rows->addWidget(row);
        connect(Azio[i], &QAction::triggered, this, [this, item] {
            QuickMenuAction(m_editor, item);
            // With WA_DeleteOnClose, close() only schedules the deletion, so the members used on
            // the next two lines are still valid.
            close();
            m_editorWindow.activateWindow();
            m_editor.Editor().setFocus();
        });
    }
    setFixedWidth(host::twipsToPixels(2136));
    // Fixed to the layout's height for exactly five rows, so the window has no empty space below
    // the last item.
    setFixedHeight(sizeHint().height());
}

QSize Azione::frameSize() const
{
    if (isVisible())
        return frameGeometry().size();
    // Not on screen yet: the window manager's frame is taken to be the editor window's.
    const QRect outer = m_editorWindow.frameGeometry();
    // Example: an editor frame 810 wide around an 800-wide client gives sides 10; with a 30-pixel
    // title bar the menu grows by 10 by 35, assuming equal side and bottom borders.
    const QRect inner = m_editorWindow.geometry();
    const int sides = outer.width() - inner.width();
    return size() + QSize(sides, inner.top() - outer.top() + sides / 2);
}

void Azione::PlaceAt(QPoint pointer)
{
    const QSize outer = frameSize();
    const QRect owner = m_editorWindow.frameGeometry();
    QPoint at = pointer;
    if (at.y() + outer.height() > owner.bottom())
        at.ry() -= outer.height();
    // The right limit is the editor window's left edge plus the editor box's width, not the editor
    // window's own right edge.
    if (at.x() + outer.width() > owner.left() + m_editor.Editor().width())
        at.rx() -= outer.width();
    move(at);
}

void Azione::ShowQuickMenu()
{
    const bool selected = m_editor.Editor().SelLength() != 0;
    for (int i = 0; i < 4; ++i)
        Azio[i]->setEnabled(selected);
    Azio[4]->setText(quickSearchCaption(quickSearchText(m_editor)));
    // Item 2 is re-enabled after the loop, so it works with or without a selection.
    Azio[2]->setEnabled(true);
    show();
    raise();
    activateWindow();
}
