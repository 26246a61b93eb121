#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QGlyphRun>
#include <QHash>
#include <QList>
#include <QPageLayout>
#include <QRawFont>
#include <QString>
#include <QTransform>
#include <vector>

// A PDF of sheets that hold nothing but lines of text already laid out (a plain book's pages and
// their numbers), written by our own code. Each line's glyphs go into the file as one string
// shown at once, a byte a glyph, with a shift only where the layout placed a glyph elsewhere than
// its advance (kerning), and each line is moved from the one before: a page costs little to write
// and to compress (QPdfWriter places every glyph on its own, in some 28 bytes). The fonts are
// embedded as subsets of their TrueType outlines, with the characters of their glyphs for copying
// and search.
// The sheets are measured as QPdfWriter measures them (device units of 1200 per inch, the page
// layout's full rectangle), so that the same geometry serves both writers.
class PlainPdf {
public:
    PlainPdf(const QPageLayout &sheet, const QString &title, const QString &creator);

    // Device units per inch, and the sheet's size in them.
    static constexpr int kResolution = 1200;
    int width() const { return m_width; }
    int height() const { return m_height; }

    // Whether the glyphs of font can be written here: it has TrueType outlines.
    static bool canEmbed(const QRawFont &font);

    // Starts the next sheet (the first one too).
    void newSheet();
    // Draws the glyphs of runs on the current sheet, their positions (pixels of the layout, the
    // baseline's) mapped to device units by transform, a translation and a scale alike in x and y.
    // False, with nothing drawn, when a run's font cannot be embedded (canEmbed).
    bool drawGlyphRuns(const QList<QGlyphRun> &runs, const QTransform &transform);

    // The whole file: its sheets, fonts, title and creator.
    QByteArray finish();

private:
    // A font face: its glyphs reach the file through slots of one-byte codes, each slot a font
    // of the file of its own, all of them sharing the face's embedded outlines.
    struct Face {
        QRawFont raw;
        int descriptor = 0;         // the descriptor, then the font file
        std::vector<quint32> codes; // by glyph index: slot << 8 | code; kNoCode unassigned
        std::vector<double> widths; // by glyph index, thousandths of the size
        std::vector<bool> used;     // by glyph index
    };
    struct Slot {
        int face = 0;
        QByteArray resourceName;     // /F1, /F2 ...
        int firstObject = 0;         // the Type0 font, its CID font, its encoding, its
                                     // character map
        std::vector<quint32> glyphs; // by code order
    };

    int faceFor(const QRawFont &raw);
    quint32 codeFor(Face &face, int faceIndex, quint32 glyph);
    void closeText();
    void endSheet();
    int reserveObjects(int count);
    void beginObject(int number);
    void writeStream(int number, const QByteArray &dictionary, const QByteArray &data);
    void writeFace(const Face &face);
    void writeSlot(const Slot &slot);

    QByteArray m_out;
    std::vector<qsizetype> m_offsets; // by object number; 0 for object 0
    std::vector<int> m_pages;         // page objects
    std::vector<Face> m_faces;
    std::vector<Slot> m_slots;
    QHash<QRawFont, int> m_faceIndex; // -1 for a face that cannot be embedded
    QByteArray m_content;             // of the current sheet
    bool m_sheetOpen = false;
    bool m_textOpen = false; // a string of glyphs being shown
    int m_currentSlot = -1;
    double m_currentSize = 0;
    bool m_lineSet = false;     // a text line matrix stands since the sheet began
    QTransform m_lineTransform; // the transform of its line's runs
    QPointF m_lineOrigin;       // where its line began, pixels of the layout
    double m_pen = 0;           // where the next glyph goes on that line, pixels
    QPointF m_textOrigin;       // where the string being shown began
    QByteArray m_mediaBox;
    QByteArray m_baseMatrix; // device units to PDF points, y downwards
    QString m_title;
    QString m_creator;
    QDateTime m_created;
    int m_width = 0;
    int m_height = 0;
};
