// What the engine's windows need from the application around them (screen
// size, feature switches, the help window, the placement dialog), the image
// list of object types, and the registration of the window classes.
//
// The shell fills Environment() at start-up; until then the windows use the
// screen's size, treat every feature switch as off and only remember the
// help topic.
#pragma once

#include <QColor>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>

#include "platform/ui/form.h"
#include "platform/ui/list_view.h"

namespace qx::engine {

class BasicObject;

struct FormsEnvironment {
  std::function<int()> ScreenWidth;
  std::function<int()> ScreenHeight;
  // Feature switch I (1-based).
  std::function<bool(int)> Feature;
  // Stores the help topic of the active form ("page|title").
  std::function<void(const std::string&)> SetHelpPage;
  std::function<void()> ShowHelpWindow;
  // The window placement dialog: shows it modally and returns the rectangle
  // it ends with (fractions of the view area); false when none is available.
  std::function<bool(double& left, double& right, double& top, double& bottom)> PlacementDialog;
};
FormsEnvironment& Environment();

int ScreenW();
int ScreenH();
bool FeatureOn(int index);
void SetHelpPage(const std::string& page);
void ShowHelpWindow();
// The help topic last set by one of these windows.
const std::string& LastHelpPage();

// The pictures of the object types (indices as ObjectImageIndex, 13 a list,
// 14 a web page).
const TImageList& EditTypeImages();

// Our own small pictures: one 16 x 16 tile per entry, a coloured square with
// a white letter on a margin of Background.
struct TLetterTile {
  QColor Color;
  char Letter;
};
TImageList LetterTiles(std::initializer_list<TLetterTile> tiles, QColor background);

// Registers the classes with windows over the engine's classes (equations,
// models, variables) and the object picker as the factory's picker.
void RegisterEngineForms();

// The base of the engine's forms: shows the status tips of its controls
// in a hint target when one is set.
class TEngineForm : public TForm {
 public:
  explicit TEngineForm(TFormStyle style = fsNormal) : TForm(style) {}
  std::function<void(const std::string&)> OnHint;

 protected:
  bool event(QEvent* e) override;
};

// Modal results of the object picker's buttons.
constexpr int mrPick = mrOk;
constexpr int mrNew = 100;

}  // namespace qx::engine
