#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>

struct AppState;
class HostServices;
class RichTextBox;

// What the book's commands need of the book window: its two page boxes, the layout box, the page
// numbers, the slider, the progress bar and the index list. The window implements it; a test can
// drive pagination and page turning with real boxes and a view of its own.
class BookView {
public:
    virtual ~BookView() = default;

    virtual AppState &state() = 0;
    virtual HostServices &host() = 0;

    // The editor's box, which holds the document's text and formatting.
    virtual RichTextBox &EditorBox() = 0;
    // The left (0) and right (1) page.
    virtual RichTextBox &Page(int side) = 0;
    // The box a layout runs in; hidden except during manual pagination, where it covers the left
    // page.
    virtual RichTextBox &LayoutBox() = 0;
    virtual void ShowLayoutBox() = 0;
    virtual void HideLayoutBox() = 0;

    // The number over a page ("pag. 3", or a hint); empty clears it.
    virtual void SetPageLabel(int side, const QString &text) = 0;
    // The slider from 0 to maximum, shown in place of the progress bar; and its value.
    virtual void ShowSlider(int maximum) = 0;
    virtual void SetSliderValue(int value) = 0;
    // The progress bar in the slider's place, from 0 to maximum; and its value.
    virtual void ShowProgress(int maximum) = 0;
    virtual void SetProgress(int value) = 0;
    // The index and search lists hidden, so that the pages show.
    virtual void HideLists() = 0;
    // The index: the list by page (indexByPage, in entry form, kept in the order of indexBefore)
    // and the alphabetical list (indexByName, in the order of alphabeticalBefore).
    enum class IndexList { ByPage, Alphabetical };
    virtual QStringList IndexEntries() const = 0;
    virtual void SetIndexEntries(const QStringList &entries) = 0;
    virtual void AddIndexEntry(const QString &entry) = 0;
    // The rows of the index list the reader selected, in increasing order.
    virtual QList<int> SelectedIndexRows() const = 0;
    virtual void RemoveIndexRow(int row) = 0;
    virtual void SetAlphabeticalEntries(const QStringList &entries) = 0;
    // One list shown (the other hidden) over the open book, in front, with the focus.
    virtual void ShowIndexList(IndexList list) = 0;
    // The index list shown where it stands and repainted, while a scan adds to it.
    virtual void RefreshIndexList() = 0;
    // The right button's action in a page box: adding to the index, or else searching.
    virtual bool RightButtonAddsToIndex() const = 0;

    virtual void SetCaption(const QString &caption) = 0;
    // Shown maximized and in front; the window lays the pages out once it has that size.
    virtual void ShowMaximizedAndActivate() = 0;
};
