#pragma once

#include <QTextBrowser>
#include <QWidget>

class QHelpEngine;
class QLineEdit;
class QTabWidget;

// The program's help: its pages with their contents, keyword index and full-text search, in a
// window of its own. One help window serves every window of the program.
class HelpWindow : public QWidget {
    Q_OBJECT
public:
    enum class Place { Contents, Search };

    // The help window, created the first time it is asked for, shown in front. A window that is
    // not on screen yet opens over the window that asked for it (the active one).
    static HelpWindow &Show(Place place);
    // The help window shown on the topic with context number context.
    static HelpWindow &ShowTopic(int context);

    // The help pages (a Qt compressed help file), installed in the program's data folder, or in
    // the build tree when the program runs from there; empty when there is none.
    static QString DocumentationFile();

    // The query the search engine gets for what the reader typed: every word as the start of a
    // word, all of them on the page. Empty when nothing was typed but blanks and signs.
    static QString prefixQuery(const QString &typed);

private:
    HelpWindow();
    void showLink(const QUrl &url);
    // Placed over window, on its screen.
    void placeOver(const QWidget &window);
    void search();
    void showResults(int count);

    // The search's box of the words typed.
    QLineEdit *searchWords() const;

    // The help pages and the controls that show them. The window suites reach them through
    // HelpWindowControls.
    friend struct HelpWindowControls;
    QHelpEngine *m_engine = nullptr;
    QTabWidget *m_tabs = nullptr;
    QTextBrowser *m_page = nullptr;
    // The pages the search found, one link each, or the word that none was. A word finds the
    // words that start with it.
    QTextBrowser *m_results = nullptr;
    bool m_indexing = false;
    bool m_searchWaiting = false; // asked for while the pages were being indexed
};
