#pragma once

#include <QWidget>
#include <array>

class EditorView;
class QAction;

// The quick menu "   Quickmenù": a small tool window of the editor listing five actions on the
// editor's selection one under the other. It is placed by a right press in the editor, shown
// when the click completes, and closes itself after any of its actions.
class Azione : public QWidget {
    Q_OBJECT
public:
    Azione(EditorView &editor, QWidget &editorWindow);

    // Places the window with its top-left corner at the pointer (global pixels), opening above
    // the pointer when it would pass the bottom of the editor window, and to the left of it when
    // it would pass the editor's right edge.
    void PlaceAt(QPoint pointer);
    // Enables the items for the selection, names the text to search, and shows the window in
    // front with the focus.
    void ShowQuickMenu();

    std::array<QAction *, 5> Azio{};

private:
    // The size the window takes on screen, its frame included.
    QSize frameSize() const;

    EditorView &m_editor;
    QWidget &m_editorWindow;
};
