#pragma once

#include <QString>

// What the find commands need of the find panel "Cerca - Cambia": its two boxes, its four
// options and its place over the editor. The boxes hold control characters as the characters
// themselves, however the window shows them.
class FindPanelView {
public:
    virtual ~FindPanelView() = default;

    enum class Box { Search = 1, Replace = 2 };
    enum class Option {
        FromStart,    // "Da capo": the next search starts at the first character (one-shot)
        ReplaceAll,   // "Cambia tutti"
        MatchCase,    // "Perola esatta"
        FromClipboard // "Cambia con": the replacement is the clipboard's text
    };

    virtual QString BoxText(Box box) const = 0;
    virtual void SetBoxText(Box box, const QString &text) = 0;
    // Selects the whole content of both boxes.
    virtual void SelectBoxes() = 0;
    virtual bool Checked(Option option) const = 0;
    virtual void SetChecked(Option option, bool on) = 0;

    // Placed over the editor's top-left corner (over another corner when that hides the
    // selection), shown in front, the search box focused.
    virtual void Open() = 0;
    // Shown where it stands (unless it hides the selection there), in front, the search box
    // focused.
    virtual void Raise() = 0;
    virtual void FocusSearchBox() = 0;
    virtual bool IsShown() const = 0;
    virtual void Hide() = 0;
};
