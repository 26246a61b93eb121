#pragma once

#include "host/bigbuffer.h"
#include "host/mousepointer.h"
#include "host/textcodec.h"
#include "host/textrange.h"

#include <QCursor>
#include <QElapsedTimer>
#include <QTextEdit>
#include <QTimer>
#include <cstdint>
#include <optional>
#include <vector>

class QTextBlock;
class QTextDocument;
class ViewLayout;

// The rich text control every text area of the program is made of. Members carry the names the
// rest of the program knows them by (Text, SelStart, Find, GetLineFromChar, ...).
//
// Positions are 0-based offsets into Text(), where paragraphs are joined by CR LF, so a line end
// counts two. The document holds a line end as one paragraph break, so a caret between the CR and
// the LF stands at the CR: what is typed or inserted there goes before the line end. A selection
// given in positions of Text (SelStart, then SelLength; Find) reads back exactly as given, in
// SelStart, SelLength and SelText, whichever half of a line end it starts or ends on, until the
// caret moves otherwise or the text changes. The break goes with its LF: a selection that takes in
// the LF takes in the paragraph break (drawn, and removed by a replacement), one that takes in
// only the CR leaves the break where it is. So replacing the selection "\nuno" of "a\r\nuno" by
// "X" leaves "aX", as replacing every "\nuno" does, and replacing "a\r" by "X" leaves the line
// end after the X.
// Geometry is in twips. Every assignment to Text, SelText, TextRTF or SelRTF, and every Sel*
// formatting change, is one undo step; an EditGroup makes several of them one step.
//
// Text and the document hold the same characters, one for one. The characters Qt's document
// would take for paragraph breaks (U+2029, U+FDD0, U+FDD1) stand in the document as a character
// it keeps (U+2028, shown as a line break, for U+2029; U+FFFD for the others) whose format's
// ObjectType is QTextFormat::UserObject + the code of the character it stands for, so that Text,
// and the file written from it, keep them as they were read. Nothing
// is inserted or deleted between the two halves of a surrogate pair: such a selection end moves
// after the character.
// What LoadFile and SaveFile read and write.
enum class FileKind { Rtf = 0, PlainText = 1 };

class RichTextBox : public QTextEdit {
    Q_OBJECT
public:
    explicit RichTextBox(QWidget *parent = nullptr);

    // Makes every change made while it lives a single undo step of the box.
    class EditGroup {
    public:
        explicit EditGroup(RichTextBox &box);
        ~EditGroup();
        EditGroup(const EditGroup &) = delete;
        EditGroup &operator=(const EditGroup &) = delete;

    private:
        RichTextBox &m_box;
    };

    // While it lives the box keeps no history, so loading a whole document records nothing to
    // undo; when it ends, the history starts afresh (as ClearUndoHistory leaves it).
    class FreshHistory {
    public:
        explicit FreshHistory(RichTextBox &box);
        ~FreshHistory();
        FreshHistory(const FreshHistory &) = delete;
        FreshHistory &operator=(const FreshHistory &) = delete;

    private:
        RichTextBox &m_box;
    };

    // Content. Text is kept up to date from the document's changes, without laying anything out
    // and without copying the whole text on each edit: reading it is O(1) unless it was edited
    // since it was last read, when its pieces are joined once. TextLength is always O(1).
    QString Text() const { return m_text.text(); }
    int32_t TextLength() const { return static_cast<int32_t>(m_text.size()); }
    // Text as the pieces it is kept in after edits, read without joining them into one string
    // (see host::EditedText::pieces): what a save writes from.
    host::EditedText::Pieces TextPieces() const { return m_text.pieces(); }
    void SetText(const QString &text);
    QString TextRTF() const;
    // RTF source, or (when it is not RTF source) plain text, replacing the whole content.
    void SetTextRTF(const QString &source);

    int32_t SelStart() const;
    void SetSelStart(int32_t pos); // empties the selection
    int32_t SelLength() const;
    void SetSelLength(int32_t length); // from SelStart; clamped to the end of the text
    QString SelText() const;
    // Replaces the selection ("" deletes it); the caret ends after the inserted text.
    void SetSelText(const QString &text);
    QString SelRTF() const;
    void SetSelRTF(const QString &source);

    // Formatting of the selection; no value when the selection mixes formats. With an empty
    // selection, setting a member formats the text typed or assigned next.
    std::optional<QString> SelFontName() const;
    void SetSelFontName(const QString &name);
    std::optional<double> SelFontSize() const; // points
    void SetSelFontSize(double points);
    std::optional<bool> SelBold() const;
    void SetSelBold(bool on);
    std::optional<bool> SelItalic() const;
    void SetSelItalic(bool on);
    std::optional<bool> SelUnderline() const;
    void SetSelUnderline(bool on);
    std::optional<bool> SelStrikeThru() const;
    void SetSelStrikeThru(bool on);
    std::optional<int32_t> SelColor() const; // red + 256 green + 65536 blue
    void SetSelColor(int32_t color);
    std::optional<int16_t> SelAlignment() const; // 0 left, 1 right, 2 centred
    void SetSelAlignment(int16_t alignment);

    static constexpr int kFindMatchCase = 4;
    // Searches Text from start (below 0 counts as 0) to the end, ignoring case unless options
    // holds kFindMatchCase. Selects the hit and scrolls it into view; -1 when there is none
    // (an empty text finds nothing).
    int32_t Find(const QString &text, int32_t start = 0, int options = 0);

    // 0-based display line of pos, counting wrapped lines over the whole document as laid out
    // at RightMargin; at or past the end, the last line. Lays out the text up to pos.
    int32_t GetLineFromChar(int32_t pos);
    // GetLineFromChar(pos), or limit when at least limit lines come before pos, if that is known
    // after laying out a little more of the text. Otherwise no value: the box goes on laying out
    // and counting while the program is idle, and emits LinesCounted once it can answer.
    std::optional<int32_t> CountedLineFromChar(int32_t pos, int32_t limit);

    // Replaces every range (increasing, apart from one another) by text, taken as SetSelRTF takes
    // it when asRtf and as SetSelText takes it otherwise, as one undo step and one change of
    // Text. The caret ends after the last replacement.
    void ReplaceRanges(const std::vector<TextRange> &ranges, const QString &text, bool asRtf);
    // Colours every range (increasing by start; they may overlap) as one undo step. The
    // selection stays as it was.
    void ColorRanges(const std::vector<TextRange> &ranges, int32_t color);
    // The text as Text reads it once assigned: every line end (CR LF, lone CR, lone LF) as CR LF.
    static QString AssignedText(const QString &text);

    // Forgets the undo history: what the box holds now is a new document.
    void ClearUndoHistory();

    // FileKind::Rtf reads RTF source (a file that is not RTF source is read as plain text);
    // FileKind::PlainText decodes the file as textcodec.h says. False, with the content unchanged,
    // when the file cannot be read.
    bool LoadFile(const QString &path, FileKind kind);
    // Saved atomically; plain text in the form it was loaded in (UTF-8 and CR LF for a new text).
    // False, with the old file untouched, when it cannot be written.
    bool SaveFile(const QString &path, FileKind kind);
    const host::TextFileForm &FileForm() const { return m_fileForm; }
    void SetFileForm(const host::TextFileForm &form) { m_fileForm = form; }

    QString FileName;

    double RightMargin() const { return m_rightMargin; } // twips; 0 = the box's width
    void SetRightMargin(double twips);
    bool Locked() const { return m_locked; }
    void SetLocked(bool locked);
    int32_t BackColor() const;
    void SetBackColor(int32_t color);

    double Left() const;
    double Top() const;
    double Width() const;
    double Height() const;
    void SetLeft(double twips);
    void SetTop(double twips);
    void SetWidth(double twips);
    void SetHeight(double twips);

    void SetMousePointer(MousePointer pointer);
    MousePointer Pointer() const { return m_pointer; }
    void SetMouseIcon(const QCursor &cursor);

    // A document of at least chars characters is laid out only where it is seen (see
    // ViewLayout); 0, as a box starts, lays every document out whole.
    void SetSeenOnlyLayoutFrom(qsizetype chars);
    bool LaysOutSeenOnly() const { return m_view != nullptr; }

    // Scrolls the caret into view, once the layout is there if the program is still editing.
    void ScrollToCaret();

    // Text positions and document positions (one separator per paragraph) converted.
    int textToDocPos(int32_t pos) const;
    int32_t docToTextPos(int docPos) const;

signals:
    // After a click; the second click of a double (or triple) click raises DblClick instead.
    void Click();
    void DblClick();
    void LinesCounted();
    void KeyDown(int keyCode, int shift);
    void MouseDown(int button, int shift, double xTwips, double yTwips);
    void MouseMove(int button, int shift, double xTwips, double yTwips);
    void GotFocus();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void changeEvent(QEvent *event) override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    void suspendLayout();
    void resumeLayout();
    // A program edit of size characters: the layout follows it at once, unless the edit is big
    // or one of many made without the event loop running in between.
    void noteProgramEdit(qsizetype size);
    // Starts the edit block of one assignment, joined to the previous one inside an EditGroup.
    void beginEdit(QTextCursor &cursor);
    void endEdit(QTextCursor &cursor);
    void onContentsChange(int position, int removed, int added);
    QString documentText(int from, int to) const;
    // Selects Text from start to end (clamped), as the document can hold it, and remembers the
    // positions as given.
    void selectText(int32_t start, int32_t end);
    // The selection as last given in Text positions, while the caret and the text are as that
    // left them.
    std::optional<TextRange> givenSelection() const;
    void mergeSelectionFormat(const QTextCharFormat &format);
    template <typename T, typename Get> std::optional<T> uniformCharProperty(Get get) const;
    void applyWrapWidth();
    // Gives the document the layout its size calls for (see SetSeenOnlyLayoutFrom).
    void chooseLayout();
    // Gives the document a ViewLayout when seenOnly, else Qt's own layout.
    void setLayout(bool seenOnly);
    // The display lines of block (whose number is given), laid out or measured if need be.
    int blockLines(const QTextBlock &block, int blockNumber) const;
    // Keeps the paragraph at the top of the view in place while heights above it are learnt.
    void keepViewAnchor();
    void invalidateLines(int fromBlock);
    void countLinesThrough(const QTextBlock &block);
    // Counts at most about budget more characters; true once the line of block is known or at
    // least limit lines are counted.
    bool countLinesToward(const QTextBlock &block, int32_t limit, int budget);
    int32_t countedLines() const;
    void countLinesWhileIdle();
    // Replaces the cursor's selection by RTF source, as one undo step.
    void insertRtfSource(QTextCursor &cursor, QByteArrayView source);
    // Replaces the whole document by text (as Text is to read it) in format, as one undo step.
    void replaceWholeText(QString text, const QTextCharFormat &format);
    // Document positions of increasing Text positions, in one walk over the blocks.
    std::vector<int> docPositions(const std::vector<int32_t> &textPositions) const;
    // The character format of a document whose characters, paragraph breaks and paragraphs all
    // have one format each (and no stand-in); no value otherwise.
    std::optional<QTextCharFormat> plainDocumentFormat() const;
    // ReplaceRanges of plain text in such a document: the new Text made in one pass and given to
    // the document at once. False, with nothing done, when the ranges do not allow it.
    bool replaceRangesInOnePass(const std::vector<TextRange> &ranges, const QString &assigned);
    // ReplaceRanges of plain text without line ends, none of the ranges taking in a line end: the
    // new Text made in one pass, and only the paragraphs with hits changed, each written once
    // where it has one format. False, with nothing done, when the ranges do not allow it.
    bool replaceRangesInParagraphs(const std::vector<TextRange> &ranges, const QString &assigned);

    host::EditedText m_text;
    int m_blockCount = 1;        // the document's paragraphs at its last change
    uint64_t m_textRevision = 0; // counts the changes of m_text
    struct GivenSelection {
        TextRange range;
        int anchor = 0; // the document cursor it was given as
        int position = 0;
        uint64_t revision = 0;
    };
    std::optional<GivenSelection> m_given;
    bool m_selectingText = false; // while selectText moves the cursor
    ViewLayout *m_view = nullptr; // the document's layout, when it is one of ours
    qsizetype m_seenOnlyFrom = 0;
    bool m_switchingLayout = false;
    // The block at the top of the view and how far into it the view starts.
    int m_anchorBlock = 0;
    qreal m_anchorOffset = 0;
    bool m_holdingAnchor = false; // while the view scrolls for a new size
    // While an edit whose whole resulting Text is known is made: the change notification takes it.
    std::optional<QString> m_assignedText;
    bool m_formatOnly = false; // while ColorRanges changes formats alone
    host::TextFileForm m_fileForm;
    double m_rightMargin = 0;
    bool m_locked = false;
    bool m_layoutSuspended = false;
    int m_appliedWrap = -1; // pixels, -1 while the document has no page width of ours
    int m_editsThisTurn = 0;
    bool m_turnResetPending = false;
    bool m_scrollPending = false;
    MousePointer m_pointer = MousePointer::Default;
    QCursor m_mouseIcon;
    int m_groupDepth = 0;
    bool m_groupStarted = false;
    // First display line of each block, valid for blocks below m_linesValid.
    std::vector<int32_t> m_blockFirstLine;
    int m_linesValid = 0;
    // What CountedLineFromChar was asked and could not answer yet.
    int32_t m_countPos = -1;
    int32_t m_countLimit = 0;
    QTimer m_countTimer;
    // The second and third presses of a multiple click raise no Click.
    bool m_inMultiClick = false;
    QElapsedTimer m_sinceDoubleClick;
};
