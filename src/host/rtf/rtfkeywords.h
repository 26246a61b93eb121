#pragma once

// The RTF control words the reader acts on. Everything not listed is ignored, except that
// an unknown word after \* makes its whole group ignorable.

#include <cstdint>
#include <string_view>

namespace rtf::detail {

enum class Kw : std::uint8_t {
    Unknown,
    // Destinations
    SkipDestination, // a group whose content is not text (\info, \header, \footnote, …)
    FontTable,
    ColorTable,
    Picture,
    ShapePicture, // \shppict: the picture that goes with {\*\shppict}
    // Document and font table
    Ansi,
    Mac,
    Pc,
    Pca,
    AnsiCodePage,
    DefaultFont,
    FontCharset,
    FontCodePage,
    Red,
    Green,
    Blue,
    // Character formatting
    Plain,
    Font,
    FontSize,
    Bold,
    Italic,
    Underline, // every underline style
    UnderlineNone,
    Strike,
    ForeColor,
    BackColor,
    UnicodeSkip,
    // Paragraph formatting
    Pard,
    AlignLeft,
    AlignRight,
    AlignCenter,
    AlignJustify,
    // Text
    Par,
    Line,    // the control has no line break of its own: a paragraph break here
    Section, // \sect, \column: end the paragraph unless it is still empty
    Tab,
    Page,
    Cell,
    Row,
    Unicode,
    Bin,
    Symbol, // a word that stands for one character, see symbolCharacter()
    // Picture properties
    PngBlip,
    JpegBlip,
    OtherBlip,
    PicW,
    PicH,
    PicWGoal,
    PicHGoal,
    PicScaleX,
    PicScaleY,
};

struct Keyword {
    Kw kind = Kw::Unknown;
    char16_t symbol = 0; // the character of a Kw::Symbol word
};

Keyword lookupKeyword(std::string_view word);

} // namespace rtf::detail
