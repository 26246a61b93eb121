#pragma once

#include "editing/quickmenu.h"

#include <QWidget>
#include <array>
#include <optional>
#include <utility>

class EditorView;
class QAction;
class QKeyEvent;
class QShowEvent;
class QToolButton;

// The quick menu "   Quickmenù": a small tool window of the editor listing five actions on the
// editor's selection one under the other, as wide as its captions need. It is placed by a right
// press in the editor, shown when the click completes, and closes itself after any of its
// actions, or on Escape.
class QuickMenu : public QWidget {
    Q_OBJECT
public:
    QuickMenu(EditorView &editor, QWidget &editorWindow);

    // Places the window with its top-left corner at the pointer (global pixels), opening above
    // the pointer when it would pass the bottom of the editor window, and to the left of it when
    // it would pass the editor's right edge. inWindow is the pointer from the editor window's
    // outer top-left corner: the choice hangs on the window's own sizes only, never on where the
    // window system last said the window stands, which may lag behind the screen.
    void PlaceAt(QPoint pointer, QPoint inWindow);
    // Enables the items for the selection, names the text to search, and shows the window in
    // front with the focus.
    void ShowQuickMenu();
    // The action of item, as the window's rows show it.
    QAction *action(QuickItem item) const { return m_items[static_cast<int>(item)]; }

protected:
    // Escape closes the window, as a menu closes.
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    static constexpr double kDesignWidthTwips = 2136;

    // The size the window takes on screen, its frame included.
    QSize frameSize() const;
    // The design width, or more when a caption needs it.
    void fitWidth();
    // Closed, the editor in front with the focus.
    void closeToEditor();

    EditorView &m_editor;
    QWidget &m_editorWindow;
    std::array<QAction *, 5> m_items{};
    std::array<QToolButton *, 5> m_rows{};
    // Where it was last placed: the pointer in global pixels, and from the editor window's corner.
    std::optional<std::pair<QPoint, QPoint>> m_pointer;
};
