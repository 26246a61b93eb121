#pragma once

#include <QTextBrowser>
#include <QWidget>

class QHelpEngine;
class QTabWidget;

// The program's help: its pages with their contents, keyword index and full-text search, in a
// window of its own. One help window serves every window of the program.
class HelpWindow : public QWidget {
    Q_OBJECT
public:
    enum class Place { Contents, Search };

    // The help window, created the first time it is asked for, shown in front.
    static HelpWindow &Show(Place place);
    // The help window shown on the topic with context number context.
    static HelpWindow &ShowTopic(int context);

    // The help pages (a Qt compressed help file), installed in the program's data folder, or in
    // the build tree when the program runs from there; empty when there is none.
    static QString DocumentationFile();

    QHelpEngine *Engine() const { return m_engine; }
    QTabWidget *Tabs() const { return m_tabs; }
    QTextBrowser *Page() const { return m_page; }

private:
    HelpWindow();
    void showLink(const QUrl &url);

    QHelpEngine *m_engine = nullptr;
    QTabWidget *m_tabs = nullptr;
    QTextBrowser *m_page = nullptr;
};
