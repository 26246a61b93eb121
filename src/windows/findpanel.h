#pragma once

#include "views/findpanelview.h"

#include <QGroupBox>
#include <array>
#include <optional>

class EditorView;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class RichTextBox;

// The find panel "Cerca - Cambia" over the editor: the search and replacement boxes, the
// control-character labels, the four options and the four buttons. It is moved by dragging its
// surface. Control characters in the boxes are shown as visible symbols. It never stays over the
// editor's selection where it can stand elsewhere over the editor.
class FindPanel : public QGroupBox, public FindPanelView {
    Q_OBJECT
public:
    FindPanel(EditorView &editor, QWidget *parent);

    QString BoxText(Box box) const override;
    void SetBoxText(Box box, const QString &text) override;
    void SelectBoxes() override;
    bool Checked(Option option) const override;
    void SetChecked(Option option, bool on) override;
    void Open() override;
    void Raise() override;
    void FocusSearchBox() override;
    bool IsShown() const override { return isVisible(); }
    void Hide() override { hide(); }

    // The box showing what was copied last: the editor window's clipboard box.
    RichTextBox *ClipboardBox() const { return m_clipboardBox; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *box(Box which) const { return which == Box::Search ? m_searchBox : m_replaceBox; }
    QCheckBox *check(Option option) const;
    // The controls placed in rows for the panel's font.
    void placeControls();
    // The panel moved just enough to lie inside its parent, when it fits.
    void keepInside();
    // The editor's selection in the view, in the parent's pixels; nothing when there is none
    // or it is scrolled out of view.
    std::optional<QRect> selectionRect() const;
    // When the panel hides the editor's selection, it moves to the corner of the editor that
    // hides least of it (none, where the editor is large enough).
    void keepSelectionInView();

    EditorView &m_editor;

    // Controls. The window suites reach them through FindPanelControls.
    friend struct FindPanelControls;
    std::array<QLabel *, 2> m_boxLabels{}; // "Cerca:", "Cambia con:"
    QLineEdit *m_searchBox = nullptr;
    QLineEdit *m_replaceBox = nullptr;
    QCheckBox *m_replaceWithClipboard = nullptr;
    RichTextBox *m_clipboardBox = nullptr;
    QLabel *m_controlCharsLabel = nullptr;
    std::array<QLabel *, 4> m_controlCharLabels{}; // "EOL", "LF", "CR", "FF"
    std::array<QPushButton *, 4> m_findButtons{};
    QCheckBox *m_fromStartCheck = nullptr;
    QCheckBox *m_replaceAllCheck = nullptr;
    QCheckBox *m_wholeWordCheck = nullptr;
};
