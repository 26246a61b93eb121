/*
 * Finds a page's character range from the page-end table, cuts that page's plain text with the
 * separators at its edges trimmed, and sets the book font at a box's caret.
 */
#include "book/pagetext.h"

#include "host/richtextbox.h"

namespace {

bool isEdgeSeparator(QChar c)
{
    return c == u'\n' || c == u'\r' || c == u'\f' || c == u' ';
}

} // namespace

std::optional<PageRange> pageRange(const AppState &state, int page)
{
    if (page < 1)
        page = 1;
    if (page >= static_cast<int>(state.book.pageEnd.size()))
        return std::nullopt;
    const int32_t last = state.book.pageEnd[page];
    if (last == 0)
        return std::nullopt;
    // For page 3 with pageEnd[2] = 99 and pageEnd[3] = 180, the range is 100 to 180; page 1 starts
    // at 0.
    return PageRange{page > 1 ? state.book.pageEnd[page - 1] + 1 : 0, last};
}

PlainPage plainPageText(const QString &text, int32_t start, int32_t last)
{
    const qsizetype size = text.size();
    qsizetype from = std::clamp<qsizetype>(start, 0, size);
    // to is one past last and never below from, so a start beyond the text gives empty text.
    qsizetype to = std::clamp<qsizetype>(qsizetype(last) + 1, from, size);
    PlainPage page;
    while (from < to && isEdgeSeparator(text[from])) {
        ++from;
        ++page.trimmedAtStart;
    }
    while (to > from && isEdgeSeparator(text[to - 1]))
        --to;
    page.text = text.mid(from, to - from);
    return page;
}

void giveBookFont(RichTextBox &box, const AppState &state)
{
    box.SetSelFontName(state.settings.bookFontName);
    box.SetSelFontSize(state.settings.bookFontSize);
    box.SetSelBold(state.settings.bookFontBold);
}
