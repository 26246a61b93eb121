#include "rtfkeywords.h"

#include <unordered_map>

namespace rtf::detail {

namespace {

using Table = std::unordered_map<std::string_view, Keyword>;

Table buildTable()
{
    Table t;
    auto add = [&t](std::string_view w, Kw k, char16_t symbol = 0) { t[w] = Keyword{k, symbol}; };

    // Groups that hold no text of the document. Most writers mark them with \* already;
    // these are the ones that also appear without it.
    for (std::string_view w : {"info",
                               "stylesheet",
                               "header",
                               "headerl",
                               "headerr",
                               "headerf",
                               "footer",
                               "footerl",
                               "footerr",
                               "footerf",
                               "footnote",
                               "annotation",
                               "object",
                               "objdata",
                               "objclass",
                               "themedata",
                               "datastore",
                               "colorschememapping",
                               "listtable",
                               "listoverridetable",
                               "latentstyles",
                               "generator",
                               "pntext",
                               "listtext",
                               "pn",
                               "fldinst",
                               "xe",
                               "tc",
                               "txe",
                               "rxe",
                               "bkmkstart",
                               "bkmkend",
                               "author",
                               "operator",
                               "title",
                               "subject",
                               "keywords",
                               "comment",
                               "doccomm",
                               "company",
                               "category",
                               "manager",
                               "hlinkbase",
                               "creatim",
                               "revtim",
                               "printim",
                               "buptim",
                               "nonshppict",
                               "do",
                               "ftnsep",
                               "ftnsepc",
                               "aftnsep",
                               "aftnsepc",
                               "ftncn",
                               "aftncn",
                               "atnid",
                               "atnauthor",
                               "atntime",
                               "atnref",
                               "atndate",
                               "atrfstart",
                               "atrfend",
                               "revtbl",
                               "rsidtbl",
                               "xmlnstbl",
                               "mmathPr",
                               "pgdsctbl",
                               "fchars",
                               "lchars",
                               "template",
                               "filetbl",
                               "docvar",
                               "userprops",
                               "private",
                               "datafield",
                               "formfield",
                               "listpicture",
                               "protusertbl",
                               "defchp",
                               "defpap",
                               "panose",
                               "falt",
                               "fname",
                               "expandedcolortbl",
                               "pgptbl",
                               "background",
                               "blipuid",
                               "picprop",
                               "shpinst",
                               "mhtmltag",
                               "htmltag",
                               "passwordhash",
                               "wgrffmtfilter",
                               "pnseclvl",
                               "leveltext",
                               "levelnumbers"}) {
        add(w, Kw::SkipDestination);
    }
    add("fonttbl", Kw::FontTable);
    add("colortbl", Kw::ColorTable);
    add("pict", Kw::Picture);
    add("shppict", Kw::ShapePicture);

    add("ansi", Kw::Ansi);
    add("mac", Kw::Mac);
    add("pc", Kw::Pc);
    add("pca", Kw::Pca);
    add("ansicpg", Kw::AnsiCodePage);
    add("deff", Kw::DefaultFont);
    add("fcharset", Kw::FontCharset);
    add("cpg", Kw::FontCodePage);
    add("red", Kw::Red);
    add("green", Kw::Green);
    add("blue", Kw::Blue);

    add("plain", Kw::Plain);
    add("f", Kw::Font);
    add("fs", Kw::FontSize);
    add("b", Kw::Bold);
    add("i", Kw::Italic);
    for (std::string_view w : {"ul", "uld", "uldash", "uldashd", "uldashdd", "uldb", "ulhwave",
                               "ulldash", "ulth", "ulthd", "ulthdash", "ulthdashd", "ulthdashdd",
                               "ulthldash", "ululdbwave", "ulw", "ulwave"}) {
        add(w, Kw::Underline);
    }
    add("ulnone", Kw::UnderlineNone);
    add("strike", Kw::Strike);
    add("striked", Kw::Strike);
    add("cf", Kw::ForeColor);
    add("cb", Kw::BackColor);
    add("highlight", Kw::BackColor);
    add("uc", Kw::UnicodeSkip);

    add("pard", Kw::Pard);
    add("ql", Kw::AlignLeft);
    add("qr", Kw::AlignRight);
    add("qc", Kw::AlignCenter);
    add("qj", Kw::AlignJustify);
    add("qd", Kw::AlignJustify);

    add("par", Kw::Par);
    add("line", Kw::Line);
    add("sect", Kw::Section);
    add("column", Kw::Section);
    add("tab", Kw::Tab);
    add("page", Kw::Page);
    add("cell", Kw::Cell);
    add("nestcell", Kw::Cell);
    add("row", Kw::Row);
    add("nestrow", Kw::Row);
    add("u", Kw::Unicode);
    add("bin", Kw::Bin);

    add("emdash", Kw::Symbol, 0x2014);
    add("endash", Kw::Symbol, 0x2013);
    add("lquote", Kw::Symbol, 0x2018);
    add("rquote", Kw::Symbol, 0x2019);
    add("ldblquote", Kw::Symbol, 0x201C);
    add("rdblquote", Kw::Symbol, 0x201D);
    add("bullet", Kw::Symbol, 0x2022);
    add("enspace", Kw::Symbol, 0x2002);
    add("emspace", Kw::Symbol, 0x2003);
    add("qmspace", Kw::Symbol, 0x2005);
    add("zwj", Kw::Symbol, 0x200D);
    add("zwnj", Kw::Symbol, 0x200C);
    add("zwbo", Kw::Symbol, 0x200B);
    add("zwnbo", Kw::Symbol, 0x2060);
    add("ltrmark", Kw::Symbol, 0x200E);
    add("rtlmark", Kw::Symbol, 0x200F);

    add("pngblip", Kw::PngBlip);
    add("jpegblip", Kw::JpegBlip);
    for (std::string_view w :
         {"emfblip", "wmetafile", "macpict", "pmmetafile", "dibitmap", "wbitmap", "svgblip"}) {
        add(w, Kw::OtherBlip);
    }
    add("picw", Kw::PicW);
    add("pich", Kw::PicH);
    add("picwgoal", Kw::PicWGoal);
    add("pichgoal", Kw::PicHGoal);
    add("picscalex", Kw::PicScaleX);
    add("picscaley", Kw::PicScaleY);
    return t;
}

} // namespace

Keyword lookupKeyword(std::string_view word)
{
    static const Table table = buildTable();
    const auto found = table.find(word);
    return found == table.end() ? Keyword{} : found->second;
}

} // namespace rtf::detail
