#pragma once

#include "state/appstate.h"
#include "views/bookview.h"
#include "views/editorview.h"
#include "windows/bookpicture.h"
#include "windows/menus.h"

#include <QCursor>
#include <QElapsedTimer>
#include <QLabel>
#include <QMainWindow>
#include <QSlider>
#include <QTimer>
#include <array>

class HostServices;
class RichTextBox;
class QAction;
class QFrame;
class QListWidget;
class QMenu;
class QProgressBar;
class QPushButton;
class QWindow;

// The page slider: a press and a movement are reported (in twips within the slider) instead of
// moving the thumb; the window decides which page that means.
class PageSlider : public QSlider {
    Q_OBJECT
public:
    explicit PageSlider(QWidget *parent = nullptr);

signals:
    void MouseDown(int button, int shift, double xTwips, double yTwips);
    void MouseMove(int button, int shift, double xTwips, double yTwips);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
};

// A label that reports clicks and movements over it.
class BookLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

signals:
    void Click();
    void MouseMove();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
};

// The book window: two facing pages over the picture of an open book. It holds its controls and
// the reader's tools; pagination and display are the book's commands, which reach the window
// through its BookView. Geometry is in twips.
class BookWindow : public QMainWindow, public BookView {
    Q_OBJECT
public:
    explicit BookWindow(EditorView &editor);
    ~BookWindow() override;

    // Load: minimized, the right page says "attendere".
    void Load();
    // Activation: lays the pages out over the picture, then shows pages 1 and 2, lays the text
    // out or shows the sample, as the paging state asks.
    void Activate();
    // Shows the window maximized, in front, and runs the activation once the window has the size
    // it is shown at: a window manager maximizes it some time after it is asked to, and the pages
    // must be laid out for the boxes the reader sees. Without a window manager the window is
    // given the screen's free area itself.
    void ShowMaximizedAndActivate() override;
    // An activation asked for and waiting for the window's size.
    bool ActivationPending() const { return m_activationPending; }
    // The window shown by the program has not had the size it asked for yet: when that size
    // comes, pages laid out for another one are laid out again.
    bool SettlingSize() const { return m_settling; }
    // Places the picture, the pages, the slider and the MENU button for the window's size.
    // Gives up silently (leaving the rest as it was) when the window has no usable size.
    void LayoutBook();
    // Puts the bookmark icon along the slider at book.bookmarkPage; nothing while book.pageCount is
    // 0.
    void PlaceBookmarkIcon();
    // The window's caption (it stands for the window's title).
    QString Caption() const { return windowTitle(); }
    void SetCaption(const QString &caption) override { setWindowTitle(caption); }
    // Outer width (borders included) and inner height of the window, in twips.
    double outerWidthTwips() const;
    // The window with the frame the window manager gave it, pixels.
    QRect outerGeometry() const;
    double innerHeightTwips() const;

    // Page turning and the spine, as the picture's mouse gives them (Part of the reader's tools).
    void PictureMouseMove(double x, double y);
    void PictureClick();
    void SliderMouseDown(double x);
    void SliderMouseMove(double x);
    void BookmarkIconClick();
    void BookmarkIconMouseMove();
    void PageMouseMove(int index, double x, double y);
    // The menu bar hidden (only the MENU button left) or shown.
    void SetMenuBarShown(bool shown);
    bool MenuBarShown() const;

    // Parametri.
    void ToggleBold();
    void ChangeFontSize(int step);
    void AskLinesPerPage();
    void ShowSample();
    // Ctrl + wheel, Ctrl++ and Ctrl+-: for a plain-text document what "Aum. car" (step > 0) or
    // "Dim. car" does, when the item can be used; the pages shown stay. For a rich-text document
    // ScaleBookType.
    void StepTypeSize(int step);
    // A rich-text book's type made steps of kTypeScaleStep percent larger (or smaller, for a
    // negative number), within kTypeScaleMin and kTypeScaleMax; the scale is kept with the window
    // state. The book's pages are laid out again at the new scale, a page holding the lines of
    // that type that fill the height of "Righe per pagina" lines of the document's own, and the
    // text shown first before is shown on the left page, the bookmark kept on its text. Neither
    // the document nor the editor changes. While the pages are set by hand, or the sample is
    // shown, nothing changes.
    void ScaleBookType(int steps);
    int TypeScale() const { return m_typeScale; }
    // The page theme, in the pages, their numbers and the picture; the "Tema" item checked.
    void SetTheme(BookTheme theme);
    BookTheme Theme() const { return m_theme; }
    void Refresh();
    void ReturnToEditor();

    // What the book's commands see of the window.
    AppState &state() override;
    HostServices &host() override;
    RichTextBox &EditorBox() override;
    RichTextBox &Page(int side) override { return *m_pageBoxes[side]; }
    RichTextBox &LayoutBox() override { return *m_layoutBox; }
    void ShowLayoutBox() override;
    void HideLayoutBox() override;
    void SetPageLabel(int side, const QString &text) override;
    void ShowSlider(int maximum) override;
    void SetSliderValue(int value) override;
    void ShowProgress(int maximum) override;
    void SetProgress(int value) override;
    void HideLists() override;
    QStringList IndexEntries() const override;
    void SetIndexEntries(const QStringList &entries) override;
    void AddIndexEntry(const QString &entry) override;
    QList<int> SelectedIndexRows() const override;
    void RemoveIndexRow(int row) override;
    void SetAlphabeticalEntries(const QStringList &entries) override;
    void ShowIndexList(IndexList list) override;
    void RefreshIndexList() override;
    bool RightButtonAddsToIndex() const override;

    // The action of a menu command, and a menu (see menus.h).
    QAction *action(const BookWindowCommand &command) const { return m_menus.action(command); }
    QMenu *menu(BookMenu which) const { return m_menus.menu(which); }

signals:
    // The window has closed: it is gone once the event loop runs again.
    void Closed();

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The controls, each group in the order they stand one over the other (the first lowest).
    void buildControls();
    void buildPicture(QWidget *client);
    // The two page boxes and their page numbers.
    void buildPages(QWidget *client);
    // The page slider with what goes along it: the progress bar in its place while the book is
    // laid out, the bookmark icon, the tip naming the page and the marker of the page turned.
    void buildSlider(QWidget *client);
    void buildMenuButton(QWidget *client);
    void buildIndexLists(QWidget *client);
    // The box the whole text is laid out in to find the page ends; shown while the pages are set
    // by hand.
    void buildLayoutBox(QWidget *client);
    // The menus, from their tables, and the keys that work while the menu bar is hidden
    // (bookwindowmenus.cpp).
    void buildMenus();
    // The lists' mouse and keys: jumps, and dragging with a dead zone.
    bool listEvent(QListWidget *list, QEvent *event);
    void onFocusWindowChanged(QWindow *window);
    // Whether the window has the size it was asked to show at: the screen's free area, frame
    // included (the whole screen in full screen), whatever state the window manager reports on
    // the way there.
    bool hasRequestedSize() const;
    void runPendingActivation();
    void sizeWaitTimedOut();
    // A size event came, or the size is looked at again: runs the waiting activation, or the
    // check below, once the window has the size asked for.
    void sizeMayHaveCome();
    // Once the window shown by the program has the size it asked for: the pages the activation
    // laid out for another size (the window manager gave the size late) are laid out again.
    void checkLaidOutSize();
    // Keys and wheel beyond the mouse: true when the key turned or moved the book.
    bool readerKey(int key);
    void wheelTurn(int notches);
    void wheelTypeSize(int delta);
    // Once the pages are laid out again, the tip names a page of the old layout: it names the
    // page under the pointer afresh when the pointer is on the slider, and goes otherwise.
    void refreshSliderTip();
    // The "Righe per pagina" item names the current number.
    void showLinesPerPage();

    // Controls. The window suites reach them through BookWindowControls.
    friend struct BookWindowControls;
    BookPicture *m_bookPicture = nullptr;
    std::array<RichTextBox *, 2> m_pageBoxes{};
    std::array<BookLabel *, 2> m_pageNumbers{};
    PageSlider *m_pageSlider = nullptr;
    QProgressBar *m_progressBar = nullptr;
    BookLabel *m_bookmarkIcon = nullptr;
    BookLabel *m_pageTip = nullptr;
    QFrame *m_turnMarker = nullptr;
    QPushButton *m_menuButton = nullptr;
    QListWidget *m_indexByPage = nullptr;
    QListWidget *m_indexByName = nullptr;
    RichTextBox *m_layoutBox = nullptr;
    QCursor m_backHandCursor;
    QCursor m_forwardHandCursor;
    QCursor m_pagePointer;

    EditorView &m_editor;
    enum class Side { None, Back, Forward };
    Side m_pictureHand = Side::None;
    qint64 m_lastWheelTurn = -1000;
    // Ctrl + wheel: the turn not yet worth a step of the type size (a touchpad's small deltas).
    int m_sizeWheel = 0;
    // The rich book's type scale in percent, and the keys that change it: Ctrl++ and Ctrl+- of
    // "Aum. car" and "Dim. car", usable when those items are not.
    int m_typeScale = 100;
    std::array<QAction *, 2> m_scaleKeys{};
    BookMenus m_menus;
    // Where the last change of scale put the reader: the text position kept and the pair it gave
    // (book.curPage, book.pageCount). While that pair is still shown, the next change keeps the
    // same text, so that the type grown and made small again comes back to the same pages.
    struct ScaleAnchor {
        int32_t at = -1;
        int curPage = 0;
        int pageCount = 0;
    } m_scaleAnchor;
    void setTypeScaleOfBoxes(int percent);
    BookTheme m_theme = BookTheme::Paper;
    // The focus went to another window of the program (the editor, the library) since the book
    // last had it: coming back is an activation. Menus, tips and dialogs leave it as it is.
    bool m_returnActivates = false;
    bool m_activationPending = false;
    // The size when the activation was asked for, and the wait for the window manager's.
    QSize m_sizeAtRequest;
    bool m_sizeForced = false;
    QTimer *m_sizeWait = nullptr;
    QTimer *m_sizeRecheck = nullptr;
    // Between the program's showing of the window and the moment it has the size asked for:
    // the width of the left page the activation's own layout was made for (0 when it made
    // none), and since when that layout is done.
    bool m_settling = false;
    double m_laidOutWidth = 0;
    QElapsedTimer m_settleClock;
    bool m_activating = false;
    bool m_closing = false;
    QElapsedTimer m_listPainted;
};
