/*
 * Runs the book window's "Stampa" menu: PrintCommand refuses while a job is running or the book
 * has no pages, asks the book print dialog (seeded from the last choice), turns the chosen span
 * into a SheetPlan, then asks for a file or a printer and hands pages and plan to a PrintJob. The
 * job is a child of the window named kJobName, which is how PrintRunning finds it. It paints a few
 * sheets per event-loop step through either a BookPdf or a SheetPainter, shows progress in the
 * book view, and takes Escape in the window as a stop. Only a job that reaches its end writes the
 * file or leaves the printer's output standing.
 */
#include "book/printbook.h"

#include "book/bookindex.h"
#include "book/bookprint.h"
#include "book/pdfoutline.h"
#include "book/showpages.h"
#include "host/fileio.h"
#include "host/hostservices.h"
#include "host/richtextbox.h"
#include "state/appstate.h"
#include "views/bookview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPrinter>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <memory>

namespace {

// The object name by which PrintRunning finds a running job among the window's direct children;
// PDF and printer jobs share it.
const QString kJobName = QStringLiteral("paginor-print-job");

// A step paints at most this many sheets, and stops sooner once this much time has gone, so that
// the window answers the reader between steps.
constexpr int kSheetsPerStep = 16;
// Example: at 15 ms a sheet a step paints three sheets, since the clock reads 45 ms after the
// third, which is at least 40.
constexpr qint64 kStepMilliseconds = 40;

// The last choice of the book print dialog: the next one starts from it.
HostServices::BookPrintChoice lastChoice;

// A print in steps: the sheets are painted from the event loop, a few at a time.
class PrintJob : public QObject {
public:
    // Parented to the window, so closing the window destroys a running job.
    PrintJob(BookView &book, QWidget &window, std::shared_ptr<const PrintedBook> pages,
             const SheetPlan &plan)
        : QObject(&window), m_book(book), m_window(window), m_pages(std::move(pages)), m_plan(plan)
    {
        setObjectName(kJobName);
    }

    ~PrintJob() override
    {
        // Stopped before its end (the window closed): nothing reaches the file or the printer.
        if (!m_finished)
            abandon();
    }

    // The PDF is made in memory and written to path, whole, at the end.
    void toPdf(const QString &path, const QString &title, QList<PdfOutlineItem> outline)
    {
        m_path = path;
        m_outline = std::move(outline);
        // Exactly one of toPdf and toPrinter must be called before start: the helpers below use
        // the PDF when m_pdf is set and otherwise dereference m_painter.
        m_pdf = std::make_unique<BookPdf>(m_pages, m_plan, title);
    }

    void toPrinter(std::unique_ptr<QPrinter> printer)
    {
        m_printer = std::move(printer);
        m_painter = std::make_unique<SheetPainter>(m_pages, m_plan);
    }

    void start()
    {
        // A writer that cannot begin goes to fail, which reports it; the progress bar appears only
        // after a successful begin.
        if (m_pdf ? !m_pdf->begin() : !m_painter->begin(*m_printer)) {
            fail();
            return;
        }
        m_book.ShowProgress(sheetCount());
        // Installed on the whole application so that Escape reaches eventFilter whichever widget
        // of the window has focus; restoreWindow removes it.
        qApp->installEventFilter(this);
        // Queued rather than called, so PrintCommand returns before any sheet is painted.
        QTimer::singleShot(0, this, [this] { step(); });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only Escape presses to widgets of this job's window are taken; every other event passes
        // on, and returning true swallows the key.
        if (event->type() != QEvent::KeyPress ||
            static_cast<QKeyEvent *>(event)->key() != Qt::Key_Escape || !watched->isWidgetType() ||
            static_cast<QWidget *>(watched)->window() != &m_window)
            return false;
        stop();
        return true;
    }

private:
    bool done() const { return m_pdf ? m_pdf->done() : m_painter->done(); }
    int sheetCount() const { return m_pdf ? m_pdf->sheetCount() : m_painter->sheetCount(); }
    int sheetsPainted() const
    {
        return m_pdf ? m_pdf->sheetsPainted() : m_painter->sheetsPainted();
    }
    bool paintNextSheet() { return m_pdf ? m_pdf->paintNextSheet() : m_painter->paintNextSheet(); }

    void step()
    {
        if (m_finished) // stopped while this step waited
            return;
        QElapsedTimer clock;
        clock.start();
        for (int n = 0; n < kSheetsPerStep && !done(); ++n) {
            if (!paintNextSheet()) {
                fail();
                return;
            }
            // The clock is read after each sheet, so even a slow step paints at least one sheet
            // and the job always advances.
            if (clock.elapsed() >= kStepMilliseconds)
                break;
        }
        m_book.SetProgress(sheetsPainted());
        if (m_finished) // stopped while the window took the progress in
            return;
        if (!done()) {
            QTimer::singleShot(0, this, [this] { step(); });
            return;
        }
        finish();
    }

    void finish()
    {
        m_finished = true;
        restoreWindow();
        if (m_printer) {
            // The painter ends before the printer's state is read; an Error state counts as a
            // failure even when end succeeded.
            const bool painted = m_painter->end();
            if (!painted || m_printer->printerState() == QPrinter::Error)
                m_book.host().MsgBox(QStringLiteral("La stampa del libro non è riuscita"));
        } else {
            // The file is written only here, whole and atomically; no bytes and a failed write get
            // the same message.
            const std::optional<QByteArray> bytes = m_pdf->finish(m_outline);
            m_pdf.reset();
            if (!bytes || !host::writeFileAtomically(m_path, *bytes))
                m_book.host().MsgBox(QStringLiteral("Impossibile scrivere il file ") + m_path);
        }
        // Deferred, because finish runs inside a step queued on this very object.
        deleteLater();
    }

    // Escape: what was painted is thrown away.
    void stop()
    {
        abandon();
        // Set so that the destructor does not abandon again and a step already queued returns at
        // once.
        m_finished = true;
        restoreWindow();
        deleteLater();
    }

    void fail()
    {
        abandon();
        m_finished = true;
        restoreWindow();
        m_book.host().MsgBox(m_printer ? QStringLiteral("La stampa del libro non è riuscita")
                                       : QStringLiteral("Impossibile scrivere il file ") + m_path);
        deleteLater();
    }

    void abandon()
    {
        if (m_printer) {
            // The printer is told to discard the job before the painter is closed; for a PDF,
            // resetting m_pdf drops the file in memory unwritten.
            m_printer->abort();
            m_painter->end();
        }
        m_pdf.reset();
    }

    void restoreWindow()
    {
        qApp->removeEventFilter(this);
        // The slider comes back where the progress bar stood, at the pages shown.
        const AppState &s = m_book.state();
        m_book.ShowSlider(s.book.pageCount);
    }

    BookView &m_book;
    QWidget &m_window;
    std::shared_ptr<const PrintedBook> m_pages;
    SheetPlan m_plan;
    QString m_path;
    QList<PdfOutlineItem> m_outline;
    std::unique_ptr<BookPdf> m_pdf;
    // The printer outlives the painter that paints on it.
    std::unique_ptr<QPrinter> m_printer;
    std::unique_ptr<SheetPainter> m_painter;
    // Set once the job ends by any path; guards queued steps and the destructor.
    bool m_finished = false;
};

std::shared_ptr<const PrintedBook> bookPages(BookView &book)
{
    const AppState &s = book.state();
    RichTextBox &page = book.Page(0);
    // The layout width is the page box's right margin when positive, else its width; a rich
    // document also takes the page box's type scale, so paper shows the type as the screen does.
    const double wrap = page.RightMargin() > 0 ? page.RightMargin() : page.Width();
    if (s.document.isRtf)
        return PrintedBook::rich(s, *book.EditorBox().document(), wrap, typeScale(page));
    return PrintedBook::plain(s, book.EditorBox().Text(), wrap);
}

PageSpan chosenPages(const AppState &s, const HostServices::BookPrintChoice &choice)
{
    switch (choice.pages) {
    case HostServices::BookPrintChoice::Pages::Shown:
        return shownPages(s);
    case HostServices::BookPrintChoice::Pages::FromTo:
        // Reversed or out-of-range bounds are ordered and clamped: from 9 to 3 in a 5-page book
        // prints 3 to 5; from 0 to 0 prints page 1.
        return {std::clamp<int>(std::min(choice.from, choice.to), 1, s.book.pageCount),
                std::clamp<int>(std::max(choice.from, choice.to), 1, s.book.pageCount)};
    case HostServices::BookPrintChoice::Pages::All:
        break;
    }
    // All, and any value the switch does not match, prints the whole book.
    return {1, s.book.pageCount};
}

// The file the PDF goes to: a name without ".pdf" gets it, so that no other kind of file (the
// document itself) is written over; an existing file is replaced only when the reader says so
// (the file dialog asked about the name without the ending).
std::optional<QString> pdfPath(HostServices &host, const AppState &s)
{
    QString dir = QFileInfo(s.document.path).absolutePath();
    // A document path that is not absolute gives no usable folder: the library folder is offered
    // when set, else the current one.
    if (!QFileInfo(s.document.path).isAbsolute())
        dir = !s.folders.libraryDir.isEmpty() ? s.folders.libraryDir : host.CurrentDir();
    const QString base = QFileInfo(s.document.path).completeBaseName();
    HostServices::FileDialog request{QStringLiteral("Esporta PDF"), dir,
                                     (base.isEmpty() ? QStringLiteral("libro") : base) +
                                         QStringLiteral(".pdf"),
                                     QStringLiteral("File PDF (*.pdf)|*.pdf")};
    std::optional<QString> path = host.ShowSave(request);
    if (!path || path->isEmpty())
        return std::nullopt;
    // The test ignores case, so a name ending in ".PDF" is kept as given.
    if (!path->endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) {
        *path += QStringLiteral(".pdf");
        if (QFileInfo::exists(*path) &&
            host.MsgBox(
                QStringLiteral("Il file ") + *path + QStringLiteral(" esiste già. Sostituirlo?"),
                MsgButtons::YesNoDefaultNo, QStringLiteral("Esporta PDF")) != MsgAnswer::Yes)
            return std::nullopt;
    }
    return path;
}

} // namespace

QString printedTitle(const AppState &state)
{
    if (state.document.ebook && !state.document.ebook->title.isEmpty())
        return state.document.ebook->title;
    return QFileInfo(state.document.path).fileName();
}

PageSpan shownPages(const AppState &state)
{
    // Example: curPage 7 of 10 gives 6 to 7; curPage 1 gives 1 to 1; a book of 0 pages is treated
    // as 1.
    const int last = std::max<int>(1, state.book.pageCount);
    const int right = std::clamp<int>(state.book.curPage, 1, last);
    const int left = std::clamp<int>(state.book.curPage - 1, 1, right);
    return {left, right};
}

QList<PdfOutlineItem> outlineItems(const QStringList &entries, int pageCount, const SheetPlan &plan)
{
    QList<PdfOutlineItem> items;
    for (const QString &entry : entries) {
        // The page is held within 1 to pageCount, and an entry whose page falls outside the plan's
        // sheets (sheetOf negative) gets no bookmark.
        const int page = std::clamp(entryPage(entry), 1, std::max(1, pageCount));
        const int sheet = plan.sheetOf(page);
        if (sheet >= 0)
            items.append({entry, sheet});
    }
    return items;
}

bool PrintRunning(const QWidget &window)
{
    // Direct children only, by name: a job is always a direct child of its window.
    return window.findChild<QObject *>(kJobName, Qt::FindDirectChildrenOnly) != nullptr;
}

void PrintCommand(BookView &book, QWidget &window, PrintMenuItem item)
{
    const AppState &s = book.state();
    HostServices &host = book.host();
    const bool toPdf = item == PrintMenuItem::ExportPdf;
    const QString title = toPdf ? QStringLiteral("Esporta PDF") : QStringLiteral("Stampa");
    if (PrintRunning(window)) {
        host.MsgBox(QStringLiteral("Il libro si sta già stampando: Esc la interrompe"),
                    MsgButtons::OkOnly, title);
        return;
    }
    if (s.book.pageCount <= 0) {
        host.MsgBox(QStringLiteral("Il libro non ha ancora pagine da stampare"), MsgButtons::OkOnly,
                    title);
        return;
    }
    const PageSpan shown = shownPages(s);
    // A from-to choice keeps its own numbers; any other choice starts the dialog's numbers at the
    // pair on screen.
    HostServices::BookPrintChoice choice = lastChoice;
    if (choice.pages != HostServices::BookPrintChoice::Pages::FromTo) {
        choice.from = shown.from;
        choice.to = shown.to;
    }
    if (!host.ShowBookPrint({title, s.book.pageCount, shown.from, shown.to}, choice))
        return;
    // Kept as soon as the dialog is accepted, even if the file or print dialog is then cancelled.
    lastChoice = choice;
    const PageSpan span = chosenPages(s, choice);
    const SheetPlan plan(span.from, span.to, choice.pairs);

    if (toPdf) {
        const std::optional<QString> path = pdfPath(host, s);
        if (!path)
            return;
        // The pages are laid out only after a file has been chosen, so a cancelled save costs no
        // layout.
        auto *job = new PrintJob(book, window, bookPages(book), plan);
        job->toPdf(*path, printedTitle(s),
                   outlineItems(book.IndexEntries(), s.book.pageCount, plan));
        job->start();
        return;
    }
    // The sheets are set up before the print dialog opens, so the dialog starts from the paper and
    // orientation that choice.pairs needs.
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    setUpSheets(*printer, choice.pairs);
    printer->setFullPage(true);
    printer->setDocName(printedTitle(s));
    if (!host.ShowPrint(*printer))
        return;
    auto *job = new PrintJob(book, window, bookPages(book), plan);
    job->toPrinter(std::move(printer));
    job->start();
}
