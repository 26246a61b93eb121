/*
 * Shows a modal dialog whose sheet radios, page radios and two spin boxes start from choice. On OK
 * it copies the sheet layout, the page option and both page numbers back into choice. Every widget
 * and layout hangs off the dialog made on the stack, so Qt deletes them all when the function
 * returns, after their values have been read.
 */
#include "host/bookprintdialog.h"

#include <QButtonGroup>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace host {

namespace {

QString pagesText(int first, int last)
{
    // A single page reads "pag. 3", a span "pag. 1-40".
    return first == last ? QStringLiteral("pag. %1").arg(first)
                         : QStringLiteral("pag. %1-%2").arg(first).arg(last);
}

} // namespace

bool askBookPrint(QWidget *parent, const HostServices::BookPrintRequest &request,
                  HostServices::BookPrintChoice &choice)
{
    using Pages = HostServices::BookPrintChoice::Pages;
    QDialog dialog(parent);
    dialog.setWindowTitle(request.title);
    auto *layout = new QVBoxLayout(&dialog);

    auto *sheets = new QGroupBox(QStringLiteral("Fogli"), &dialog);
    auto *sheetsLayout = new QVBoxLayout(sheets);
    auto *single = new QRadioButton(QStringLiteral("Una pagina per foglio A5 verticale"), sheets);
    auto *pairs =
        new QRadioButton(QStringLiteral("Due pagine affiancate per foglio A4 orizzontale"), sheets);
    // The two sheet radios are siblings in one box, so Qt keeps only one of them checked without a
    // button group.
    sheetsLayout->addWidget(single);
    sheetsLayout->addWidget(pairs);
    (choice.pairs ? pairs : single)->setChecked(true);
    layout->addWidget(sheets);

    // This is at least 1, so the spin boxes' range 1..last is never empty, even when the request
    // says 0 pages.
    const int last = std::max(1, request.lastPage);
    auto *pages = new QGroupBox(QStringLiteral("Pagine"), &dialog);
    auto *pagesLayout = new QVBoxLayout(pages);
    auto *all = new QRadioButton(QStringLiteral("Tutte (%1)").arg(pagesText(1, last)), pages);
    auto *shown = new QRadioButton(QStringLiteral("Quelle mostrate (%1)")
                                       .arg(pagesText(request.shownFirst, request.shownLast)),
                                   pages);
    auto *range = new QRadioButton(QStringLiteral("Da pag."), pages);
    auto *from = new QSpinBox(pages);
    auto *to = new QSpinBox(pages);
    for (QSpinBox *box : {from, to})
        box->setRange(1, last);
    // The values are set before the connections below are made, so loading them does not switch
    // the page option to the range.
    from->setValue(std::clamp(choice.from, 1, last));
    to->setValue(std::clamp(choice.to, 1, last));
    auto *rangeRow = new QHBoxLayout;
    rangeRow->addWidget(range);
    rangeRow->addWidget(from);
    rangeRow->addWidget(new QLabel(QStringLiteral("a pag."), pages));
    rangeRow->addWidget(to);
    rangeRow->addStretch();
    pagesLayout->addWidget(all);
    pagesLayout->addWidget(shown);
    pagesLayout->addLayout(rangeRow);
    auto *group = new QButtonGroup(&dialog);
    // The ids are the Pages values, so checkedId can be cast straight back after exec.
    group->addButton(all, static_cast<int>(Pages::All));
    group->addButton(shown, static_cast<int>(Pages::Shown));
    group->addButton(range, static_cast<int>(Pages::FromTo));
    group->button(static_cast<int>(choice.pages))->setChecked(true);
    // Choosing a page picks the range it belongs to; the range never runs backwards.
    for (QSpinBox *box : {from, to})
        QObject::connect(box, &QSpinBox::valueChanged, range, [range] { range->setChecked(true); });
    // Raising from past to pulls to up: with from 3 and to 5, setting from to 8 gives to 8. to's
    // own handler then finds from not above it and stops.
    QObject::connect(from, &QSpinBox::valueChanged, to, [to](int v) {
        if (to->value() < v)
            to->setValue(v);
    });
    QObject::connect(to, &QSpinBox::valueChanged, from, [from](int v) {
        if (from->value() > v)
            from->setValue(v);
    });
    layout->addWidget(pages);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);

    if (dialog.exec() != QDialog::Accepted)
        return false;
    choice.pairs = pairs->isChecked();
    choice.pages = static_cast<Pages>(group->checkedId());
    choice.from = from->value();
    choice.to = to->value();
    return true;
}

} // namespace host
