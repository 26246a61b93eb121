#include "windows/helpwindow.h"

#include "windows/helpfile.h"

#include <QApplication>
#include <QDir>
#include <QHelpContentModel>
#include <QHelpContentWidget>
#include <QHelpEngine>
#include <QHelpIndexWidget>
#include <QHelpLink>
#include <QHelpSearchEngine>
#include <QHelpSearchQueryWidget>
#include <QHelpSearchResultWidget>
#include <QLineEdit>
#include <QPointer>
#include <QSplitter>
#include <QStandardPaths>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const QString kNamespace = QStringLiteral("it.paginor.help");

// The pages come out of the help engine's store.
class HelpBrowser : public QTextBrowser {
public:
    HelpBrowser(QHelpEngine &engine, QWidget *parent) : QTextBrowser(parent), m_engine(engine) {}
    QVariant loadResource(int type, const QUrl &name) override
    {
        if (name.scheme() == QLatin1String("qthelp"))
            return m_engine.fileData(name);
        return QTextBrowser::loadResource(type, name);
    }

private:
    QHelpEngine &m_engine;
};

QPointer<HelpWindow> &theWindow()
{
    static QPointer<HelpWindow> window;
    return window;
}

} // namespace

QString HelpWindow::DocumentationFile()
{
    return helpFileFor(QCoreApplication::applicationDirPath());
}

HelpWindow::HelpWindow() : QWidget(nullptr, Qt::Window)
{
    setWindowTitle(QStringLiteral("Paginor - Guida"));
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(900, 600);
    // The collection (what is registered, the search index) is the user's: the pages themselves
    // stay where they are installed.
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    QDir().mkpath(cache);
    m_engine = new QHelpEngine(cache + QStringLiteral("/paginor-help.qhc"), this);
    m_engine->setReadOnly(false);
    m_engine->setupData();
    const QString pages = DocumentationFile();
    if (!pages.isEmpty() && m_engine->documentationFileName(kNamespace) != pages) {
        m_engine->unregisterDocumentation(kNamespace);
        m_engine->registerDocumentation(pages);
    }

    m_tabs = new QTabWidget;
    m_tabs->addTab(m_engine->contentWidget(), QStringLiteral("Sommario"));
    m_tabs->addTab(m_engine->indexWidget(), QStringLiteral("Indice"));
    auto *search = new QWidget;
    auto *searchLayout = new QVBoxLayout(search);
    QHelpSearchEngine *searchEngine = m_engine->searchEngine();
    searchLayout->addWidget(searchEngine->queryWidget());
    searchLayout->addWidget(searchEngine->resultWidget());
    m_tabs->addTab(search, QStringLiteral("Cerca"));

    m_page = new HelpBrowser(*m_engine, this);
    auto *split = new QSplitter;
    split->addWidget(m_tabs);
    split->addWidget(m_page);
    split->setStretchFactor(1, 3);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(split);

    connect(m_engine->contentWidget(), &QHelpContentWidget::linkActivated, this,
            &HelpWindow::showLink);
    connect(m_engine->contentModel(), &QHelpContentModel::contentsCreated,
            m_engine->contentWidget(), &QTreeView::expandAll);
    connect(m_engine->indexWidget(), &QHelpIndexWidget::documentActivated, this,
            [this](const QHelpLink &link, const QString &) { showLink(link.url); });
    connect(searchEngine->queryWidget(), &QHelpSearchQueryWidget::search, this,
            [searchEngine] { searchEngine->search(searchEngine->queryWidget()->searchInput()); });
    connect(searchEngine->resultWidget(), &QHelpSearchResultWidget::requestShowLink, this,
            &HelpWindow::showLink);
    // The words of the pages are indexed when the window is made (once a run): an update of the
    // installed pages is searched as it stands.
    searchEngine->reindexDocumentation();
    // Gone before the program's end takes the help store's database driver away.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { delete this; });
}

void HelpWindow::showLink(const QUrl &url)
{
    m_page->setSource(url);
}

HelpWindow &HelpWindow::Show(Place place)
{
    QPointer<HelpWindow> &window = theWindow();
    if (!window)
        window = new HelpWindow;
    window->m_tabs->setCurrentIndex(place == Place::Contents ? 0 : 2);
    if (window->m_page->source().isEmpty())
        window->showLink(QUrl(QStringLiteral("qthelp://%1/doc/index.html").arg(kNamespace)));
    if (place == Place::Search) {
        if (auto *words = window->m_engine->searchEngine()->queryWidget()->findChild<QLineEdit *>())
            words->setFocus();
    }
    window->show();
    window->raise();
    window->activateWindow();
    return *window;
}

HelpWindow &HelpWindow::ShowTopic(int context)
{
    HelpWindow &window = Show(Place::Contents);
    const QList<QHelpLink> links =
        window.m_engine->documentsForIdentifier(QString::number(context));
    if (!links.isEmpty())
        window.showLink(links.first().url);
    return window;
}
