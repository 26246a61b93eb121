#pragma once

// How a picture read from RTF is kept in the document, so that the writer can write the
// same bytes back. A picture is one QChar::ObjectReplacementCharacter whose
// QTextImageFormat names an image resource of the document (the same bytes, decoded by Qt
// when drawn) and carries these user properties.

#include <QTextFormat>

namespace rtf {

enum ImageProperty : int {
    ImageBytes = QTextFormat::UserProperty + 0x5254, // QByteArray: the PNG or JPEG file
    ImageKind,                                       // QString: "png" or "jpeg"
    ImagePicW,                                       // int: \picw (pixels for these kinds)
    ImagePicH,                                       // int: \pich
    ImageGoalW,  // int: \picwgoal, twips; absent when the file gave none
    ImageGoalH,  // int: \pichgoal, twips
    ImageScaleX, // int: \picscalex, percent
    ImageScaleY, // int: \picscaley, percent
};

// The name of the image resource for a picture's bytes: the same bytes share one resource.
QString imageResourceName(const QByteArray &bytes);

} // namespace rtf
