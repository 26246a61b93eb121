/*
 * Builds the one help window: a help engine over a per-user collection file in the cache folder,
 * tabs for contents, index and search, and a page browser that reads pages from the engine's
 * store. Show() creates the window the first time through a guarded pointer, places a hidden
 * window over the window that asked, picks a tab and loads the start page. ShowTopic() also jumps
 * to the page bound to a context number. A search asked for while indexing runs is parked in
 * m_searchWaiting and run again when indexing ends. Results come back as HTML links that lead to
 * showLink.
 */
#include "windows/helpwindow.h"

#include "host/qthostservices.h"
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
#include <QHelpSearchResult>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QSplitter>
#include <QStandardPaths>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

namespace {

const QString kNamespace = QStringLiteral("it.paginor.help");

// The pages come out of the help engine's store.
class HelpBrowser : public QTextBrowser {
public:
    HelpBrowser(QHelpEngine &engine, QWidget *parent) : QTextBrowser(parent), m_engine(engine) {}
    QVariant loadResource(int type, const QUrl &name) override
    {
        // Only qthelp: URLs are served from the engine's compressed store. Any other scheme falls
        // back to QTextBrowser's own loading.
        if (name.scheme() == QLatin1String("qthelp"))
            return m_engine.fileData(name);
        return QTextBrowser::loadResource(type, name);
    }

private:
    QHelpEngine &m_engine;
};

QPointer<HelpWindow> &theWindow()
{
    // A QPointer, so that after the window deletes itself at quit, Show() finds null rather than a
    // dangling pointer.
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
    // Lets the engine create and change the collection file, which registration and indexing write
    // to.
    m_engine->setReadOnly(false);
    m_engine->setupData();
    const QString pages = DocumentationFile();
    // Registers again only when the file found differs from the one registered. An empty result
    // leaves any earlier registration in place.
    if (!pages.isEmpty() && m_engine->documentationFileName(kNamespace) != pages) {
        m_engine->unregisterDocumentation(kNamespace);
        m_engine->registerDocumentation(pages);
    }

    m_tabs = new QTabWidget;
    m_tabs->addTab(m_engine->contentWidget(), QStringLiteral("Sommario"));
    m_tabs->addTab(m_engine->indexWidget(), QStringLiteral("Indice"));
    auto *searchTab = new QWidget;
    auto *searchLayout = new QVBoxLayout(searchTab);
    QHelpSearchEngine *searchEngine = m_engine->searchEngine();
    searchLayout->addWidget(searchEngine->queryWidget());
    // The results in the program's own words (Qt's result list answers in English).
    m_results = new QTextBrowser;
    m_results->setOpenLinks(false);
    m_results->setAccessibleName(QStringLiteral("Risultati della ricerca"));
    searchLayout->addWidget(m_results);
    m_tabs->addTab(searchTab, QStringLiteral("Cerca"));

    m_page = new HelpBrowser(*m_engine, this);
    m_page->setAccessibleName(QStringLiteral("Pagina della guida"));
    m_engine->contentWidget()->setAccessibleName(QStringLiteral("Sommario"));
    m_engine->indexWidget()->setAccessibleName(QStringLiteral("Indice"));
    // The inner line edit is found by its type. If the query widget holds none, it simply goes
    // unnamed.
    if (auto *words = searchEngine->queryWidget()->findChild<QLineEdit *>())
        words->setAccessibleName(QStringLiteral("Parole da cercare"));
    auto *split = new QSplitter;
    split->addWidget(m_tabs);
    split->addWidget(m_page);
    split->setStretchFactor(1, 3);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(split);

    connect(m_engine->contentWidget(), &QHelpContentWidget::linkActivated, this,
            &HelpWindow::showLink);
    // Once the contents model has been built, the tree opens fully.
    connect(m_engine->contentModel(), &QHelpContentModel::contentsCreated,
            m_engine->contentWidget(), &QTreeView::expandAll);
    connect(m_engine->indexWidget(), &QHelpIndexWidget::documentActivated, this,
            [this](const QHelpLink &link, const QString &) { showLink(link.url); });
    connect(searchEngine->queryWidget(), &QHelpSearchQueryWidget::search, this,
            &HelpWindow::search);
    connect(searchEngine, &QHelpSearchEngine::searchingFinished, this, &HelpWindow::showResults);
    connect(m_results, &QTextBrowser::anchorClicked, this, &HelpWindow::showLink);
    connect(searchEngine, &QHelpSearchEngine::indexingStarted, this, [this] { m_indexing = true; });
    connect(searchEngine, &QHelpSearchEngine::indexingFinished, this, [this] {
        m_indexing = false;
        // The flag is cleared before search() runs, so a search asked for during indexing runs
        // once.
        if (std::exchange(m_searchWaiting, false))
            this->search();
    });
    // The words of the pages are indexed when the window is made (once a run): an update of the
    // installed pages is searched as it stands.
    m_indexing = true;
    // m_indexing is set before this call, so a search made before indexingStarted arrives is still
    // held back.
    searchEngine->reindexDocumentation();
    // Gone before the program's end takes the help store's database driver away.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { delete this; });
}

void HelpWindow::showLink(const QUrl &url)
{
    m_page->setSource(url);
}

QLineEdit *HelpWindow::searchWords() const
{
    return m_engine->searchEngine()->queryWidget()->findChild<QLineEdit *>();
}

QString HelpWindow::prefixQuery(const QString &typed)
{
    // Each word quoted, so that no sign the reader typed is taken for the query language, and
    // marked as a prefix.
    static const QRegularExpression word(QStringLiteral("[\\w]+"),
                                         QRegularExpression::UseUnicodePropertiesOption);
    QStringList terms;
    // Each run of word characters becomes a quoted prefix term. For example, "stampa-pdf!" gives
    // "stampa"* "pdf"*, and "--" gives an empty query.
    for (auto it = word.globalMatch(typed); it.hasNext();)
        terms += QStringLiteral("\"") + it.next().captured() + QStringLiteral("\"*");
    return terms.join(u' ');
}

void HelpWindow::search()
{
    // While indexing runs, the query is not sent. The pane says a search is under way, and the
    // indexingFinished handler calls search() again.
    if (m_indexing) {
        m_searchWaiting = true;
        m_results->setPlainText(QStringLiteral("Ricerca in corso..."));
        return;
    }
    const QString query = prefixQuery(m_engine->searchEngine()->queryWidget()->searchInput());
    // Input with no word characters gives an empty query, so the pane is cleared and no search is
    // run.
    if (query.isEmpty()) {
        m_results->clear();
        return;
    }
    m_engine->searchEngine()->search(query);
}

void HelpWindow::showResults(int count)
{
    if (count <= 0) {
        m_results->setPlainText(QStringLiteral("Nessuna pagina contiene le parole cercate."));
        return;
    }
    QString html = QStringLiteral("<p>") +
                   (count == 1 ? QStringLiteral("Una pagina trovata:")
                               : QString::number(count) + QStringLiteral(" pagine trovate:")) +
                   QStringLiteral("</p>");
    // All count hits are fetched. The title is escaped, the URL is fully encoded for the href, and
    // the snippet is put in as the engine returns it.
    for (const QHelpSearchResult &result : m_engine->searchEngine()->searchResults(0, count)) {
        html += QStringLiteral("<p><a href=\"%1\">%2</a><br>%3</p>")
                    .arg(result.url().toString(QUrl::FullyEncoded), result.title().toHtmlEscaped(),
                         result.snippet());
    }
    m_results->setHtml(html);
}

void HelpWindow::placeOver(const QWidget &window)
{
    const QRect owner = frameOnScreen(window);
    const QScreen *screen = window.screen();
    const QRect free = screen ? screen->availableGeometry() : owner;
    // Not on screen yet, the window has no frame of its own: it will have one like the owner's.
    const QSize frame = owner.size() - window.size();
    // Shrinks the inside so that the framed window fits the screen's free area. This is what keeps
    // the clamps below within range.
    resize(size().boundedTo(free.size() - frame));
    QRect at(QPoint(), size() + frame);
    at.moveCenter(owner.center());
    // Keeps the framed rectangle inside the free area. For example, with free from 0 to 1919 and a
    // width of 940, a left edge of -100 becomes 0, and the largest left edge allowed is 980.
    at.moveLeft(std::clamp(at.left(), free.left(), free.right() + 1 - at.width()));
    at.moveTop(std::clamp(at.top(), free.top(), free.bottom() + 1 - at.height()));
    move(at.topLeft());
}

HelpWindow &HelpWindow::Show(Place place)
{
    QPointer<HelpWindow> &window = theWindow();
    if (!window)
        window = new HelpWindow;
    // Only a hidden window is moved. A visible one stays where the reader put it.
    if (!window->isVisible()) {
        if (const QWidget *asking = QApplication::activeWindow(); asking && asking != window)
            window->placeOver(*asking);
    }
    // Tab 0 is the contents and tab 2 is the search. The index tab is reached only by clicking it.
    window->m_tabs->setCurrentIndex(place == Place::Contents ? 0 : 2);
    // The start page is loaded only while no page is shown, so opening the window again keeps the
    // reader's page.
    if (window->m_page->source().isEmpty())
        window->showLink(QUrl(QStringLiteral("qthelp://%1/doc/index.html").arg(kNamespace)));
    if (place == Place::Search) {
        if (QLineEdit *words = window->searchWords())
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
    // The context number is looked up as a string, for example 1910 as "1910". With no match, the
    // window keeps the page it shows.
    const QList<QHelpLink> links =
        window.m_engine->documentsForIdentifier(QString::number(context));
    if (!links.isEmpty())
        window.showLink(links.first().url);
    return window;
}
