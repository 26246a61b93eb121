/*
 * Test doubles for the program's view interfaces. Each override either hands out a real
 * RichTextBox or records its arguments in a public field that a test presets or reads afterwards.
 * TestEditorView owns the find panel, reading view and book view as fields and returns them
 * through FindPanel(), Reading() and Book(), so commands given only the editor view reach every
 * other double through it. Fields start at defaults such as -1, 0 or false, which a test compares
 * against to tell whether a call came.
 */
#pragma once

#include "book/headlessbook.h"
#include "host/richtextbox.h"
#include "views/editorview.h"
#include "views/findpanelview.h"
#include "views/readingview.h"

#include <QColor>
#include <QStringList>
#include <functional>
#include <optional>

// Views for driving the commands without their windows: real boxes, and everything else the
// commands ask of a window recorded for the test to read.

// The book window as a window-less book view whose window parts record what they are asked.
class TestBookView : public HeadlessBookView {
public:
    using HeadlessBookView::HeadlessBookView;

    void ShowLayoutBox() override { layoutShown = true; }
    void HideLayoutBox() override { layoutShown = false; }
    // side indexes a two-element array, so only 0 and 1 are valid.
    void SetPageLabel(int side, const QString &text) override { labels[side] = text; }
    void ShowSlider(int maximum) override { sliderMaximum = maximum; }
    void SetSliderValue(int value) override { sliderValue = value; }
    // Unlike TestEditorView, a new maximum leaves the recorded values in place, so values gather
    // across every bar shown.
    void ShowProgress(int maximum) override { progressMaximum = maximum; }
    void SetProgress(int value) override { progressValues << value; }
    // Counts each call and forgets the list shown, so listShown stays empty until ShowIndexList
    // runs again.
    void HideLists() override
    {
        ++listsHidden;
        listShown.reset();
    }
    // Returns whatever the test put in selectedRows; nothing here selects rows.
    QList<int> SelectedIndexRows() const override { return selectedRows; }
    void SetAlphabeticalEntries(const QStringList &entries) override;
    void ShowIndexList(IndexList list) override { listShown = list; }
    void RefreshIndexList() override { ++listRefreshed; }
    bool RightButtonAddsToIndex() const override { return rightAddsToIndex; }
    void SetCaption(const QString &text) override { caption = text; }
    // Counts calls, so a test can check how often the book was brought up.
    void ShowMaximizedAndActivate() override { ++shown; }

    bool layoutShown = false;
    QString labels[2];
    int sliderMaximum = -1;
    int sliderValue = -1;
    int progressMaximum = -1;
    QList<int> progressValues;
    int listsHidden = 0;
    QList<int> selectedRows;
    QStringList alphabetical;
    std::optional<IndexList> listShown;
    int listRefreshed = 0;
    bool rightAddsToIndex = false;
    QString caption;
    int shown = 0;
};

// The find panel as plain fields: the boxes, the options, whether it is shown and where.
class TestFindPanel : public FindPanelView {
public:
    // Any box other than Search reads and writes replace.
    QString BoxText(Box box) const override { return box == Box::Search ? search : replace; }
    void SetBoxText(Box box, const QString &text) override
    {
        (box == Box::Search ? search : replace) = text;
    }
    void SelectBoxes() override { ++selected; }
    // The option's enum value indexes options, a four-element array, so it must be 0 to 3.
    bool Checked(Option option) const override { return options[static_cast<int>(option)]; }
    void SetChecked(Option option, bool on) override { options[static_cast<int>(option)] = on; }
    // Open also raises, so afterwards the panel is shown and focused as well as counted.
    void Open() override
    {
        ++opened;
        Raise();
    }
    void Raise() override
    {
        shown = true;
        focused = true;
    }
    void FocusSearchBox() override { focused = true; }
    bool IsShown() const override { return shown; }
    // Hiding leaves focused as it was.
    void Hide() override
    {
        shown = false;
        ++hidden;
    }

    QString search;
    QString replace;
    bool options[4] = {};
    bool shown = false;
    bool focused = false;
    int opened = 0;
    int hidden = 0;
    int selected = 0;
};

// The reading controls as plain fields, with a real reading box.
class TestReadingView : public ReadingView {
public:
    // The one real box among these fields, so text that the commands set can be read back from it.
    RichTextBox &ReadingBox() override { return box; }
    void ShowReadingBox(bool shown) override { boxShown = shown; }
    // Hiding the line also empties its text; showing it keeps whatever line holds.
    void ShowReadingLine(bool shown) override
    {
        if (!shown)
            line.clear();
        lineShown = shown;
    }
    void FormatReadingLine(int32_t color, const QString &font, double points, bool bold) override
    {
        lineColor = color;
        lineFont = font;
        linePoints = points;
        lineBold = bold;
    }
    void SetReadingLine(const QString &text) override { line = text; }
    void ShowReadingButtons(int count) override { buttons = count; }
    // Derived from the last count given: any positive count reads as shown.
    bool ReadingButtonsShown() const override { return buttons > 0; }
    bool TimerEnabled() const override { return timerOn; }
    void SetTimerEnabled(bool on) override { timerOn = on; }
    int TimerInterval() const override { return interval; }
    void SetTimerInterval(int ms) override { interval = ms; }

    RichTextBox box;
    bool boxShown = false;
    bool lineShown = false;
    QString line;
    int32_t lineColor = -1;
    QString lineFont;
    double linePoints = 0;
    bool lineBold = false;
    int buttons = 0;
    bool timerOn = false;
    // A test that reads the interval before any SetTimerInterval gets 300.
    int interval = 300;
};

// The editor window as real text boxes plus recorded calls, owning the other doubles that its
// accessors return.
class TestEditorView : public EditorView {
public:
    TestEditorView(AppState &state, HostServices &host);

    AppState &state() override { return m_state; }
    HostServices &host() override { return m_host; }
    RichTextBox &Editor() override { return editor; }
    RichTextBox &ScratchBox() override { return scratch; }
    // The clipboard box is the field named replace.
    RichTextBox &ClipboardBox() override { return replace; }
    void SetCaption(const QString &text) override { caption = text; }
    void SetStatusText(const QString &text) override { status = text; }
    void SetStatusColor(const QColor &color) override { statusColor = color; }
    void ShowProgress(int32_t maximum) override;
    void SetProgress(int32_t maximum, int32_t value) override;
    void HideProgress() override { progressShown = false; }
    // There is no window to paint, so this does nothing.
    void RepaintNow() override {}
    void LayoutEditor() override { ++layouts; }
    FindPanelView &FindPanel() override { return findPanel; }
    ReadingView &Reading() override { return reading; }
    void EditorClick() override { ++clicks; }
    void StopReading() override { ++readingStopped; }
    void EnableFormatMenus(bool text, bool rich) override
    {
        textMenu = text;
        rtfMenu = rich;
    }
    void UpdateCaption() override;
    void ShowRecentEntry(const QString &path) override { recent = path; }
    QString RecentEntry() const override { return recent; }
    QString &DialogFileName() override { return dialogFileName; }
    void ShowElementi(const Elementi &shown) override { elementi = shown; }
    // Hiding leaves elementi as it was, so a test still sees the last elements shown.
    void HideElementi() override {}
    void ShowLibrary() override { ++libraryShown; }
    BookView &Book() override { return book; }
    void CloseEditor() override { ++closeRequests; }

    // editor must stay declared before book: members are built in declaration order, and the
    // constructor hands editor to book.
    RichTextBox editor;
    RichTextBox scratch;
    RichTextBox replace;
    TestBookView book;
    QString caption;
    QString status;
    QColor statusColor;
    bool progressShown = false;
    int32_t progressMaximum = -1;
    QList<int32_t> progressValues;
    std::function<void()> progressHook; // called at every move of the bar
    int layouts = 0;
    TestFindPanel findPanel;
    TestReadingView reading;
    int clicks = 0;
    int readingStopped = 0;
    // Both format menus count as enabled until EnableFormatMenus says otherwise.
    bool textMenu = true;
    bool rtfMenu = true;
    QString recent;
    QString dialogFileName;
    std::optional<Elementi> elementi;
    int libraryShown = 0;
    int closeRequests = 0;

private:
    // Held by reference, so the state and host passed to the constructor must outlive the view.
    AppState &m_state;
    HostServices &m_host;
};
