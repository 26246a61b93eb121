#pragma once

class BookView;

// The items of the book window's "Indice" menu, in order.
enum class IndexMenuItem {
    ByPage = 0,           // "Visualizza per pag."
    Alphabetical = 1,     // "Visualizza alfabetico"
    AddSelected = 2,      // "Aggiungi  Selezionato"
    AddKeywordLines = 3,  // "Agg. righe contenenti.."
    AddFormFeedLines = 4, // "Agg. righe dopo FF"
    Correct = 5,          // "Correggi"
    Remove = 6,           // "Togli"
    Empty = 7,            // "Svuota"
};

void IndexCommand(BookView &book, IndexMenuItem item);
