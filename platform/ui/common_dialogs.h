#pragma once
// The font and colour dialogs: each shows the common dialog modally over the
// window the user works in (with a caption of the program's own where no
// window manager draws one), preset with a value, and gives back the chosen
// one.

#include "platform/core/color.h"
#include "platform/ui/font.h"

namespace qx {

// True and the chosen face, size and style in Font (its colour and angle
// kept) when the user confirms; Font unchanged otherwise.
bool ChooseFont(TFont& font);
// The same for a font of the toolkit's own (face, size and style as chosen).
bool ChooseFont(QFont& font);
// True and the chosen colour (a plain 0x00BBGGRR value) when the user
// confirms; Color unchanged otherwise.
bool ChooseColor(TColor& color);

// What a font of the font dialog stands for: face, character height in
// pixels and style bits (its colour and angle as in Base).
TFont FontOfQFont(const QFont& q, const TFont& base = {});

}  // namespace qx
