#pragma once

#include "editing/editprogress.h"

#include <QString>

// The line-end items of the Edit menu as plain functions. Each takes the working text as the
// Edit frame makes it (the selection or the whole text with one space appended), adds what the
// item itself appends, and returns the new working text: the frame still removes its trailing
// spaces before writing it back. Each gives exactly what the item's search-and-change loop gives,
// in one pass or two. Progress counts 1-based positions of the working text.

// Item 0: every CR LF, then every LF left, becomes one space unless a period, '>', '»' or '"'
// stands before it (for an LF also a CR) or '<', '«' or '"' after it.
QString removeLineEnds(const QString &work, EditProgress &progress);

// Item 2: every CR and every LF removed; in place when work is given up (moved in).
QString removeLineBreaks(QString work, EditProgress &progress);

// Item 3: CR LF put after each occurrence of after (not empty; matched exactly), past a run of
// periods that follows its first character, unless a line end already follows; the spaces after
// the new line end are removed. A lone LF as after would break lines without end: the text is
// returned as it is.
QString breakLinesAfter(const QString &work, const QString &after, EditProgress &progress);

// Item 7: every run of k line ends becomes k + 1 line ends.
QString doubleLineEnds(const QString &work, EditProgress &progress);

// Item 8: every run of CR LF pairs becomes one, then every run of LFs one LF.
QString collapseLineEnds(const QString &work, EditProgress &progress);
