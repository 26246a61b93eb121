#pragma once

#include "host/richtextbox.h"
#include "views/bookview.h"

#include <QStringList>

// The book window without a window: the page boxes and the layout box are real boxes of the
// window's design size (the pages as the window holds them before it is first laid out), the
// index list by page is kept in memory in the window's order, and nothing is shown. paginor-batch
// runs the book's commands on it; a test view derives from it to record what a window would show.
class HeadlessBookView : public BookView {
public:
    HeadlessBookView(AppState &state, HostServices &host, RichTextBox &editor);

    AppState &state() override { return m_state; }
    HostServices &host() override { return m_host; }
    RichTextBox &EditorBox() override { return m_editor; }
    RichTextBox &Page(int side) override { return m_pages[side]; }
    RichTextBox &LayoutBox() override { return m_layout; }
    void ShowLayoutBox() override {}
    void HideLayoutBox() override {}
    void SetPageLabel(int, const QString &) override {}
    void ShowSlider(int) override {}
    void SetSliderValue(int) override {}
    void ShowProgress(int) override {}
    void SetProgress(int) override {}
    void HideLists() override {}
    QStringList IndexEntries() const override { return m_indexEntries; }
    void SetIndexEntries(const QStringList &entries) override;
    // Inserted where the window's sorted list puts it: after the entries that are not after it.
    void AddIndexEntry(const QString &entry) override;
    QList<int> SelectedIndexRows() const override { return {}; }
    void RemoveIndexRow(int row) override { m_indexEntries.removeAt(row); }
    void SetAlphabeticalEntries(const QStringList &) override {}
    void ShowIndexList(IndexList) override {}
    void RefreshIndexList() override {}
    bool RightButtonAddsToIndex() const override { return false; }
    void SetCaption(const QString &) override {}
    void ShowMaximizedAndActivate() override {}

private:
    AppState &m_state;
    HostServices &m_host;
    RichTextBox &m_editor;
    RichTextBox m_pages[2];
    RichTextBox m_layout;
    QStringList m_indexEntries;
};
