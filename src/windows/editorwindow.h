#pragma once

#include "state/appstate.h"
#include "views/editorview.h"
#include "views/readingview.h"
#include "windows/aboutwindow.h"
#include "windows/findpanel.h"
#include "windows/menus.h"
#include "windows/quickmenu.h"

#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <array>
#include <optional>
#include <utility>

class HostServices;
class RichTextBox;
class QAction;
class QDropEvent;
class QFrame;
class QGroupBox;
class QPushButton;
class QMenu;
class QProgressBar;
class QToolButton;
class QTimer;

// A label that reports clicks (the status line).
class ClickLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};

// The editor window. It holds its controls and handlers; the work is done by the commands of each
// feature, which reach the window through its EditorView. Geometry is in twips.
class EditorWindow : public QMainWindow, public EditorView, public ReadingView {
    Q_OBJECT
public:
    EditorWindow(AppState &state, HostServices &host, QWidget *parent = nullptr);
    ~EditorWindow() override;

    // Start-up: the load handler. The window is shown by the caller once it returns.
    void Load();

    // Recomputes the layout from the window's size and the visible controls, and writes the
    // status line.
    void LayoutEditor() override;
    // After a click in the editor, acting on editor.lastButton whoever calls it.
    void EditorClick() override;
    // The caption of a document: its length with a leading blank, two blanks, "L=", document.path.
    void UpdateCaption() override;
    // Shows the About window, or brings it forward when it is already open.
    void ShowAbout();

    // Vai_a menu.
    void GoToStart();
    void GoToEnd();
    void SetBookmark();
    void GoToBookmark();

    // Places the "Elementi" frame, width twips wide, centred over the editor below its top edge
    // and moved just enough to lie wholly inside the window; its lines stand one under the
    // other and its buttons under them. The layout places it again while it is shown.
    void PlaceElementi(double width);

    // Shows the File menu's recent-file entry (and the separator above it) naming path.
    void ShowRecentEntry(const QString &path) override;
    QString RecentEntry() const override;
    QString &DialogFileName() override { return m_dialogFileName; }

    // Outer width (borders included) and inner height of the window, in twips.
    double outerWidthTwips() const;
    double innerHeightTwips() const;

    // What the commands see of the window.
    AppState &state() override { return m_state; }
    HostServices &host() override { return m_host; }
    RichTextBox &Editor() override { return *m_editorBox; }
    RichTextBox &ScratchBox() override { return *m_readingBox; }
    RichTextBox &ClipboardBox() override { return *m_clipboardBox; }
    void SetCaption(const QString &caption) override { setWindowTitle(caption); }
    void SetStatusText(const QString &text) override;
    void SetStatusColor(const QColor &color) override;
    void ShowProgress(int32_t maximum) override;
    void SetProgress(int32_t maximum, int32_t value) override;
    void HideProgress() override;
    void RepaintNow() override { repaint(); }
    FindPanelView &FindPanel() override { return *m_findPanel; }
    void StopReading() override;
    ReadingView &Reading() override { return *this; }

    // What guided reading sees of the window.
    RichTextBox &ReadingBox() override { return *m_readingBox; }
    void ShowReadingBox(bool shown) override;
    void ShowReadingLine(bool shown) override;
    void FormatReadingLine(int32_t color, const QString &font, double points, bool bold) override;
    void SetReadingLine(const QString &text) override;
    void ShowReadingButtons(int count) override;
    bool ReadingButtonsShown() const override;
    bool TimerEnabled() const override;
    void SetTimerEnabled(bool on) override;
    int TimerInterval() const override;
    void SetTimerInterval(int ms) override;
    void EnableFormatMenus(bool text, bool rich) override;
    void ShowElementi(const Elementi &elementi) override;
    void HideElementi() override;
    void ShowLibrary() override;
    BookView &Book() override;
    void CloseEditor() override { close(); }

    // The book window, created hidden (and loaded) with the editor's geometry when it does not
    // exist; and closed if it does (its closing stores the index and moves the caret).
    class BookWindow &BookWindowOrNew();
    void CloseBookWindow();
    AboutWindow *aboutWindow() const { return m_about; }
    // The quick menu while it is loaded: placed by a right press, gone after its action.
    QuickMenu *quickMenu() const { return m_quickMenu; }
    // The action of a menu command, and a menu (see menus.h).
    QAction *action(const EditorCommand &command) const { return m_menus.action(command); }
    QMenu *menu(EditorMenu which) const { return m_menus.menu(which); }
    // The book window while it exists: created hidden at start-up, destroyed when closed.
    class BookWindow *bookWindow() const;

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;

private:
    // The load handler: reads the settings (or recovers with the defaults, once), formats the
    // empty editor, opens the document named on the command line, lays the window out and shows
    // the About window, whose place and size the editor then takes.
    void startUp();
    // The options in the settings file stay as they were saved; the last document and folder
    // are recorded. Never fails: a file that cannot be read or written is passed over.
    void shutDown();
    void buildControls();
    // The editor box and its handlers.
    void buildEditorBox(QWidget *client);
    // Guided reading's line, passage box, buttons and timer, hidden until a reading starts.
    void buildReadingControls(QWidget *client);
    // The "Elementi" frame, hidden, with its four lines and its "OK" and "Apri Libro" buttons.
    void buildElementi(QWidget *client);
    // The menus, from their tables (editorwindowmenus.cpp).
    void buildMenus();
    // The menus on the bar, left to right.
    QList<QMenu *> topMenus() const;
    // A menu title is offered only while it has something to show.
    void refreshMenuTitles();
    void statusLabelClick();
    // The editor's mouse handlers, for the quick menu.
    void editorMouseDown(int button, double xTwips, double yTwips);
    // A point of the window's client area, from the outer top-left corner of its frame.
    QPoint pointInWindow(QPoint inClient) const;
    void editorMouseMove();
    void ShowQuickMenu();
    // Steps of the layout that write the line count and the status line.
    void writeStatusLine();
    // The window's place and size as the last run left them, where they fit on the screens now;
    // and kept for the next run.
    void restoreWindowPlace();
    void keepWindowPlace();
    // A drag carrying a local file is the window's: dropped, the file is opened as "Apri ..."
    // opens one, once the drop is over (a folder is refused). False for any other drag, which
    // the control under the pointer handles as it does.
    bool takeFileDrag(QDropEvent *event);

    // Controls. The window suites reach them through EditorWindowControls.
    friend struct EditorWindowControls;
    ClickLabel *m_statusLine = nullptr;
    RichTextBox *m_editorBox = nullptr;
    QProgressBar *m_progressBar = nullptr;
    QLabel *m_readingLine = nullptr;     // guided reading's line
    RichTextBox *m_readingBox = nullptr; // guided reading's passage
    std::array<QToolButton *, 5> m_readingButtons{};
    QTimer *m_readingTimer = nullptr;       // timed reading
    class FindPanel *m_findPanel = nullptr; // "Cerca - Cambia"
    RichTextBox *m_clipboardBox = nullptr;  // the find panel's box showing what was copied
    QGroupBox *m_elementsFrame = nullptr;   // "Elementi"
    std::array<QLabel *, 4> m_elementLabels{};
    std::array<QPushButton *, 2> m_elementButtons{}; // "OK", "Apri Libro"
    QPointer<class BookWindow> m_bookWindow;

    AppState &m_state;
    HostServices &m_host;
    QPointer<AboutWindow> m_about;
    QPointer<QuickMenu> m_quickMenu;
    // The last press in the editor: where in the box, and where on the screen (global pixels).
    std::optional<std::pair<QPoint, QPoint>> m_lastPress;
    EditorMenus m_menus;
    bool m_unloaded = false;
    double m_elementiWidth = 0; // the frame's width as last asked for, twips
    QString m_dialogFileName;
    // The file the drag over the window carries, as its last move gave it.
    QString m_draggedFile;
};
