/*
 * Each struct copies the pointers that its window keeps in private members into public fields,
 * mostly under the same names without the m_ prefix; a test then reads or drives a control through
 * those fields. The structs own nothing, so one must not be used after its window is deleted, and
 * a window that replaces a control after the struct is built leaves the struct pointing at the old
 * one. The controls() overloads pick the struct by the window's type, so one call name serves
 * every window.
 */
#pragma once

// The windows' controls, for the window suites and the benchmarks only: the program reaches a
// window through its views (EditorView, BookView, ReadingView, FindPanelView), never through its
// controls. Each window names its struct here a friend; controls(window) gives the window's
// controls as they are now.

#include "windows/aboutwindow.h"
#include "windows/bookwindow.h"
#include "windows/editorwindow.h"
#include "windows/findpanel.h"
#include "windows/helpwindow.h"
#include "windows/librarywindow.h"

struct EditorWindowControls {
    // Reads EditorWindow's private members, so it compiles only while EditorWindow names this
    // struct a friend.
    explicit EditorWindowControls(const EditorWindow &w)
        : statusLine(w.m_statusLine), editorBox(w.m_editorBox), progressBar(w.m_progressBar),
          readingLine(w.m_readingLine), readingBox(w.m_readingBox),
          readingButtons(w.m_readingButtons), readingTimer(w.m_readingTimer),
          findPanel(w.m_findPanel), clipboardBox(w.m_clipboardBox),
          elementsFrame(w.m_elementsFrame), elementLabels(w.m_elementLabels),
          elementButtons(w.m_elementButtons)
    {}

    ClickLabel *statusLine;
    RichTextBox *editorBox;
    QProgressBar *progressBar;
    QLabel *readingLine;
    RichTextBox *readingBox;
    // std::array fields are initialised from the window's arrays whole, so their element type and
    // size must match the window's own.
    std::array<QToolButton *, 5> readingButtons;
    QTimer *readingTimer;
    FindPanel *findPanel;
    RichTextBox *clipboardBox;
    QGroupBox *elementsFrame;
    std::array<QLabel *, 4> elementLabels;
    std::array<QPushButton *, 2> elementButtons; // "OK", "Apri Libro"
};

struct BookWindowControls {
    explicit BookWindowControls(const BookWindow &w)
        : bookPicture(w.m_bookPicture), pageBoxes(w.m_pageBoxes), pageNumbers(w.m_pageNumbers),
          pageSlider(w.m_pageSlider), progressBar(w.m_progressBar), bookmarkIcon(w.m_bookmarkIcon),
          pageTip(w.m_pageTip), turnMarker(w.m_turnMarker), menuButton(w.m_menuButton),
          indexByPage(w.m_indexByPage), indexByName(w.m_indexByName), layoutBox(w.m_layoutBox)
    {}

    BookPicture *bookPicture;
    // One entry per page box, indexes 0 and 1.
    std::array<RichTextBox *, 2> pageBoxes;
    std::array<BookLabel *, 2> pageNumbers;
    PageSlider *pageSlider;
    QProgressBar *progressBar;
    BookLabel *bookmarkIcon;
    BookLabel *pageTip;
    QFrame *turnMarker;
    QPushButton *menuButton;
    QListWidget *indexByPage;
    QListWidget *indexByName;
    RichTextBox *layoutBox;
};

struct AboutWindowControls {
    explicit AboutWindowControls(const AboutWindow &w)
        : leftIcon(w.m_leftIcon), rightIcon(w.m_rightIcon), aboutLabels(w.m_aboutLabels),
          okButton(w.m_okButton)
    {}

    QLabel *leftIcon;
    QLabel *rightIcon;
    std::array<QLabel *, 3> aboutLabels; // title, motto, text block
    QPushButton *okButton;
};

struct LibraryWindowControls {
    explicit LibraryWindowControls(const LibraryWindow &w)
        : shelfPicture(w.m_shelfPicture), driveList(w.m_driveList), folderList(w.m_folderList),
          fileList(w.m_fileList)
    {}

    ShelfPicture *shelfPicture;
    DriveList *driveList;
    FolderList *folderList;
    FileList *fileList;
};

struct FindPanelControls {
    explicit FindPanelControls(const FindPanel &p)
        : boxLabels(p.m_boxLabels), searchBox(p.m_searchBox), replaceBox(p.m_replaceBox),
          replaceWithClipboard(p.m_replaceWithClipboard), clipboardBox(p.m_clipboardBox),
          controlCharsLabel(p.m_controlCharsLabel), controlCharLabels(p.m_controlCharLabels),
          findButtons(p.m_findButtons), fromStartCheck(p.m_fromStartCheck),
          replaceAllCheck(p.m_replaceAllCheck), wholeWordCheck(p.m_wholeWordCheck)
    {}

    std::array<QLabel *, 2> boxLabels; // "Cerca:", "Cambia con:"
    QLineEdit *searchBox;
    QLineEdit *replaceBox;
    QCheckBox *replaceWithClipboard;
    RichTextBox *clipboardBox; // what was copied last
    QLabel *controlCharsLabel;
    std::array<QLabel *, 4> controlCharLabels; // "EOL", "LF", "CR", "FF"
    std::array<QPushButton *, 4> findButtons;
    QCheckBox *fromStartCheck;
    QCheckBox *replaceAllCheck;
    QCheckBox *wholeWordCheck;
};

struct HelpWindowControls {
    // searchWords alone comes from a HelpWindow method rather than a member, so it holds whatever
    // that method returns when the struct is built.
    explicit HelpWindowControls(const HelpWindow &w)
        : engine(w.m_engine), tabs(w.m_tabs), page(w.m_page), searchWords(w.searchWords()),
          searchResults(w.m_results)
    {}

    QHelpEngine *engine;
    QTabWidget *tabs; // contents, index, search
    QTextBrowser *page;
    QLineEdit *searchWords;
    QTextBrowser *searchResults;
};

// Each call builds a new struct, so calling controls() again after a window changes sees the
// change, while a struct kept from before does not.
inline EditorWindowControls controls(const EditorWindow &w)
{
    return EditorWindowControls(w);
}

inline BookWindowControls controls(const BookWindow &w)
{
    return BookWindowControls(w);
}

inline AboutWindowControls controls(const AboutWindow &w)
{
    return AboutWindowControls(w);
}

inline LibraryWindowControls controls(const LibraryWindow &w)
{
    return LibraryWindowControls(w);
}

// A FindPanel is reached through EditorWindowControls::findPanel, so a test first takes that
// pointer and then calls controls on it.
inline FindPanelControls controls(const FindPanel &p)
{
    return FindPanelControls(p);
}

inline HelpWindowControls controls(const HelpWindow &w)
{
    return HelpWindowControls(w);
}
