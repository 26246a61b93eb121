#pragma once

#include "host/mousepointer.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

class QPrinter;

// Message box buttons and answers. YesNoDefaultNo: Yes and No, with No the answer of Enter (and
// of Escape, as with YesNo), for a question whose Yes can lose something.
enum class MsgButtons { OkOnly = 0, YesNoCancel = 3, YesNo = 4, YesNoDefaultNo = 4 + 256 };
enum class MsgAnswer { Ok = 1, Cancel = 2, Yes = 6, No = 7 };

// The one seam between the program and the user's answers and the system around it. The program
// runs on QtHostServices; tests answer through a scripted implementation.
class HostServices {
public:
    virtual ~HostServices() = default;

    // Shows prompt with the buttons given; an empty title means "Paginor". Returns the answer.
    virtual MsgAnswer MsgBox(const QString &prompt, MsgButtons buttons = MsgButtons::OkOnly,
                             const QString &title = {}) = 0;
    // The text typed, or "" when cancelled.
    virtual QString InputBox(const QString &prompt, const QString &title = {},
                             const QString &defaultText = {}) = 0;

    struct FileDialog {
        QString title;
        QString initDir;
        QString fileName;
        // "Caption(*.a)|*.a;*.b|..." pairs, as the file dialogs of the program list them.
        QString filter;
    };
    // The chosen path, or nothing when the user cancelled.
    virtual std::optional<QString> ShowOpen(const FileDialog &request) = 0;
    virtual std::optional<QString> ShowSave(const FileDialog &request) = 0;

    struct FontChoice {
        QString name;
        double size = 10;
        bool bold = false;
        bool italic = false;
        bool underline = false;
        bool strikethru = false;
    };
    // False (choice unchanged) when cancelled.
    virtual bool ShowFont(FontChoice &choice) = 0;
    // Colour as red + 256 green + 65536 blue; false (colour unchanged) when cancelled.
    virtual bool ShowColor(int32_t &color) = 0;
    // What the font and colour dialogs last held: a caller that has no value for a property
    // leaves the dialog with this one.
    FontChoice dialogFont;
    int32_t dialogColor = 0;

    // How "Esporta PDF ..." and "Stampa ..." put the book on paper.
    struct BookPrintChoice {
        // Two facing pages on each A4 landscape sheet (odd pages on the left); else one page on
        // each A5 portrait sheet.
        bool pairs = false;
        enum class Pages { All = 0, Shown = 1, FromTo = 2 };
        Pages pages = Pages::All;
        int from = 1; // for FromTo: 1-based book pages, both included
        int to = 1;
    };
    struct BookPrintRequest {
        QString title;      // the command's name
        int lastPage = 1;   // the book's last page
        int shownFirst = 1; // the pages shown (1-based; shownLast = shownFirst for one page)
        int shownLast = 1;
    };
    // Asks how to print the book, starting from choice; false (choice unchanged) when cancelled.
    // With no one to answer (a host that shows no dialogs) it is cancelled.
    virtual bool ShowBookPrint(const BookPrintRequest &request, BookPrintChoice &choice)
    {
        (void)request;
        (void)choice;
        return false;
    }
    // The print dialog for printer, whose sheets are set up already: the reader picks the
    // printer (or a file) and the copies. False when cancelled, as with no one to answer.
    virtual bool ShowPrint(QPrinter &printer)
    {
        (void)printer;
        return false;
    }

    virtual void ClipboardClear() = 0;
    virtual void ClipboardSetText(const QString &text) = 0;
    virtual QString ClipboardGetText() = 0;

    // Application-wide pointer: the hourglass or the default one.
    virtual void SetMousePointer(MousePointer pointer) = 0;

    // Folder of the settings file, ending in "/", created when missing.
    virtual QString ConfigDir() = 0;
    virtual QString CurrentDir() = 0;
    // The arguments after the program's name joined by single blanks.
    virtual QString CommandLine() = 0;
    // Screen size in twips.
    virtual double ScreenWidth() = 0;
    virtual double ScreenHeight() = 0;
};
