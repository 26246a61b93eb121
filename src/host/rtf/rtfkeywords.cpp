/*
 * Looks up an RTF control word and returns what it means to the reader: its Kw kind, plus a
 * character for the words that stand for one. The table is a hash map built once from two sources.
 * kRows gives the words with individual meanings. The space-separated lists give whole families
 * that share one kind: destinations to skip, underline styles, and picture formats that are not
 * shown.
 */
#include "rtfkeywords.h"

#include <ranges>
#include <unordered_map>

namespace rtf::detail {

namespace {

// The lists of words below hold them one space apart.

// Groups that hold no text of the document. Most writers mark them with \* already; these are the
// ones that also appear without it.
constexpr std::string_view kSkippedDestinations =
    "info stylesheet header headerl headerr headerf footer footerl footerr footerf footnote "
    "annotation object objdata objclass themedata datastore colorschememapping listtable "
    "listoverridetable latentstyles generator pntext listtext pn fldinst xe tc txe rxe "
    "bkmkstart bkmkend author operator title subject keywords comment doccomm company category "
    "manager hlinkbase creatim revtim printim buptim nonshppict do ftnsep ftnsepc aftnsep "
    "aftnsepc ftncn aftncn atnid atnauthor atntime atnref atndate atrfstart atrfend revtbl "
    "rsidtbl xmlnstbl mmathPr pgdsctbl fchars lchars template filetbl docvar userprops private "
    "datafield formfield listpicture protusertbl defchp defpap panose falt fname "
    "expandedcolortbl pgptbl background blipuid picprop shpinst mhtmltag htmltag passwordhash "
    "wgrffmtfilter pnseclvl leveltext levelnumbers";

// Every style of underline is an underline.
constexpr std::string_view kUnderlineStyles =
    "ul uld uldash uldashd uldashdd uldb ulhwave ulldash ulth ulthd ulthdash ulthdashd "
    "ulthdashdd ulthldash ululdbwave ulw ulwave";

// Picture formats the document does not show: such a picture is read and left out.
constexpr std::string_view kOtherBlips =
    "emfblip wmetafile macpict pmmetafile dibitmap wbitmap svgblip";

// One entry of kRows. symbol is set only for Kw::Symbol words and stays 0 for every other kind.
struct Row {
    std::string_view word;
    Kw kind;
    char16_t symbol = 0;
};

// The words of one meaning each, in the groups of Kw.
constexpr Row kRows[] = {
    {"fonttbl", Kw::FontTable},
    {"colortbl", Kw::ColorTable},
    {"pict", Kw::Picture},
    {"shppict", Kw::ShapePicture},

    {"ansi", Kw::Ansi},
    {"mac", Kw::Mac},
    {"pc", Kw::Pc},
    {"pca", Kw::Pca},
    {"ansicpg", Kw::AnsiCodePage},
    {"deff", Kw::DefaultFont},
    {"fcharset", Kw::FontCharset},
    {"cpg", Kw::FontCodePage},
    {"red", Kw::Red},
    {"green", Kw::Green},
    {"blue", Kw::Blue},

    {"plain", Kw::Plain},
    {"f", Kw::Font},
    {"fs", Kw::FontSize},
    {"b", Kw::Bold},
    {"i", Kw::Italic},
    {"ulnone", Kw::UnderlineNone},
    {"strike", Kw::Strike},
    {"striked", Kw::Strike},
    {"cf", Kw::ForeColor},
    {"cb", Kw::BackColor},
    {"highlight", Kw::BackColor},
    {"uc", Kw::UnicodeSkip},

    {"pard", Kw::Pard},
    {"ql", Kw::AlignLeft},
    {"qr", Kw::AlignRight},
    {"qc", Kw::AlignCenter},
    {"qj", Kw::AlignJustify},
    {"qd", Kw::AlignJustify},

    {"par", Kw::Par},
    {"line", Kw::Line},
    {"sect", Kw::Section},
    {"column", Kw::Section},
    {"tab", Kw::Tab},
    {"page", Kw::Page},
    {"cell", Kw::Cell},
    {"nestcell", Kw::Cell},
    {"row", Kw::Row},
    {"nestrow", Kw::Row},
    {"u", Kw::Unicode},
    {"bin", Kw::Bin},

    {"emdash", Kw::Symbol, 0x2014},
    {"endash", Kw::Symbol, 0x2013},
    {"lquote", Kw::Symbol, 0x2018},
    {"rquote", Kw::Symbol, 0x2019},
    {"ldblquote", Kw::Symbol, 0x201C},
    {"rdblquote", Kw::Symbol, 0x201D},
    {"bullet", Kw::Symbol, 0x2022},
    {"enspace", Kw::Symbol, 0x2002},
    {"emspace", Kw::Symbol, 0x2003},
    {"qmspace", Kw::Symbol, 0x2005},
    {"zwj", Kw::Symbol, 0x200D},
    {"zwnj", Kw::Symbol, 0x200C},
    {"zwbo", Kw::Symbol, 0x200B},
    {"zwnbo", Kw::Symbol, 0x2060},
    {"ltrmark", Kw::Symbol, 0x200E},
    {"rtlmark", Kw::Symbol, 0x200F},

    {"pngblip", Kw::PngBlip},
    {"jpegblip", Kw::JpegBlip},
    {"picw", Kw::PicW},
    {"pich", Kw::PicH},
    {"picwgoal", Kw::PicWGoal},
    {"pichgoal", Kw::PicHGoal},
    {"picscalex", Kw::PicScaleX},
    {"picscaley", Kw::PicScaleY},
};

using Table = std::unordered_map<std::string_view, Keyword>;

// The rows go in first and the lists after, so a word in a list would replace a row with the same
// word. Within kRows, a repeated word keeps its last row.
Table buildTable()
{
    Table t;
    for (const Row &row : kRows)
        t[row.word] = Keyword{row.kind, row.symbol};
    const auto addWords = [&t](std::string_view words, Kw kind) {
        // Each piece becomes a string_view into the constexpr literal, so the keys stay valid for
        // the whole program.
        for (const auto word : std::views::split(words, ' '))
            t[std::string_view(word.begin(), word.end())] = Keyword{kind};
    };
    addWords(kSkippedDestinations, Kw::SkipDestination);
    addWords(kUnderlineStyles, Kw::Underline);
    addWords(kOtherBlips, Kw::OtherBlip);
    return t;
}

} // namespace

Keyword lookupKeyword(std::string_view word)
{
    // Built on the first call only. C++ makes the initialisation of a function-local static safe
    // when threads race to it.
    static const Table table = buildTable();
    const auto found = table.find(word);
    // Words not in the table give a default-constructed Keyword.
    return found == table.end() ? Keyword{} : found->second;
}

} // namespace rtf::detail
