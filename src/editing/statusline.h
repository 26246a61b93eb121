#pragma once

#include <QString>
#include <cstdint>

struct AppState;

// Texts of the editor's status line and window caption. Lines are 0-based as the editor counts
// them and shown 1-based; the caret is a 0-based position shown 1-based.

// "Il cursore si trova a riga: 3 di 120 righe e su car 57"
QString caretStatusText(int32_t line, int32_t lineCount, int32_t caret);
// " Lettura da riga 5 a riga7 di 120 righe" (no blank before the last line: that is how it reads)
QString readingStatusText(int32_t firstLine, int32_t lastLine, int32_t lineCount);
// The editor's caption: the text's length with its leading blank, two blanks, "L=" and the path.
QString editorCaption(int32_t textLength, const QString &docPath);
// The same for the current document (state.document.path), followed by " - " and the e-book's title
// when the document was read from an e-book that gives one.
QString editorCaption(int32_t textLength, const AppState &state);

inline const QString kEolEndedText = QStringLiteral("Terminata Procedura EOL");
