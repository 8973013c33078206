#pragma once
// The browsing windows' tool-bar buttons: skinned graphic buttons with
// pictures drawn here at 16 by 16 pixels on a ground colour that the buttons
// leave out (the bottom-left pixel is always ground).

#include <QBoxLayout>
#include <QImage>
#include <functional>
#include <string>

#include "platform/ui/standard_controls.h"
#include "skin/graphic_button.h"

namespace qx::documents {

// Names: "toc", "home", "back", "forward", "refresh", "history", "www",
// "disk", "print", "favorites", "help", "new" (a page), "open" (a book),
// "exit" (a door), "mark" (a marked menu entry) and "blank" (a button without
// a command). Any other name gives "blank".
QImage ToolPicture(const std::string& name);
// The same picture with its ground see-through, for image lists.
QImage ClearToolPicture(const std::string& name);
// A glyph of two images side by side for a 3-D tool-bar button: the picture
// with its ground see-through, then the same shape etched grey (disabled).
QImage TwoStateGlyph(const std::string& name);

// A tool-bar button on Bar: the picture Picture (none when empty) and, when
// given, the caption Caption beside it, the hint Hint and the command
// OnClick (a button without one is shown disabled). The button is as wide
// as its picture and caption need.
skin::ToxGraphicButton* NewToolButton(QWidget* bar, const std::string& picture, const std::string& hint,
                                      std::function<void()> onClick, const std::string& caption = {});

// Gives a tool-bar button the width its picture and caption need (after its
// caption changed).
void FitToolButton(skin::ToxGraphicButton* button);

// A plain push button put at the end of the row of push buttons on Bar, as
// wide as its caption needs (at least 40 pixels); OnClick may be empty.
TButton* AppendBarButton(QWidget* bar, const std::string& caption, std::function<void()> onClick);

// A push button of Parent with the caption Caption, added to the layout Row.
TButton* AddButton(QWidget* parent, QBoxLayout* row, const std::string& caption, std::function<void()> onClick);

}  // namespace qx::documents
