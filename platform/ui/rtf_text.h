#pragma once
// Rich text in and out of a QTextDocument as RTF: the one reader and writer
// of the rich edit, the report writer and the grid's rich-text cells.
//
// Reading keeps character formats (face, size, bold, italic, underline,
// strike-out, colour, highlight, raised and lowered text), paragraph formats
// (alignment, indents, spacing, bullets), tables and pictures (PNG, JPEG and
// device-independent bitmaps); an embedded object shows its result picture,
// or a grey box of its size when it has none that can be shown.
// Writing gives the same formats back, pictures as PNG.

#include <QTextDocument>
#include <string>
#include <string_view>

namespace qx {

// Replaces the document's content with the RTF.  False with a message in
// `error` (and the document left as it was) for input that is not RTF or is
// nested too deeply; damaged pictures are left out.  Never crashes.  A
// document longer than a window may hold is read up to there, and `cut`
// (when given) gets what to tell the user; otherwise it is emptied.
bool ReadRtf(std::string_view rtf, QTextDocument& doc, std::string* error = nullptr, std::string* cut = nullptr);

// The document as RTF.
std::string WriteRtf(const QTextDocument& doc);

// True when the bytes start as RTF does ("{\rtf" after white space).
bool LooksLikeRtf(std::string_view bytes);

}  // namespace qx
