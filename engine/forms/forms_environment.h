// What the engine's windows need from the application around them (screen
// size, feature switches, the help window, the placement dialog), the image
// list of object types, and the registration of the window classes.
//
// The shell installs its FormsHost at start-up; until then the windows use
// the screen's size, treat every feature switch as off, only remember the
// help topic and have no placement dialog.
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

// What the engine's windows ask of the application around them. The
// defaults are what happens while none is installed.
class FormsHost {
 public:
  virtual ~FormsHost() = default;
  // The screen area (default: the screen's size).
  virtual int ScreenWidth();
  virtual int ScreenHeight();
  // Feature switch I (1-based; default off).
  virtual bool Feature(int index) {
    (void)index;
    return false;
  }
  // Stores the help topic of the active form ("page|title").
  virtual void SetHelpPage(const std::string& page) { (void)page; }
  virtual void ShowHelpWindow() {}
  // Whether there is a window placement dialog (default: none).
  virtual bool HasPlacementDialog() { return false; }
  // The window placement dialog: shows it modally and returns the rectangle
  // it ends with (fractions of the view area) and the window style chosen
  // (formStyle 1 on the way in hides the stay-on-top choice; 3 starts it
  // at "Yes"); false when it was not confirmed or none is available (the
  // default).
  virtual bool PlacementDialog(double& left, double& right, double& top, double& bottom, std::uint8_t& formStyle) {
    (void)left, (void)right, (void)top, (void)bottom, (void)formStyle;
    return false;
  }
  // The rectangle and style the placement dialog would start from now: what
  // its last caller gave it (all 0 before any use). Default: left as given.
  virtual void LastPlacement(double& left, double& right, double& top, double& bottom, std::uint8_t& formStyle) {
    (void)left, (void)right, (void)top, (void)bottom, (void)formStyle;
  }
};
// Installs the host (not owned; nullptr: the defaults).
void SetFormsHost(FormsHost* host);
FormsHost& CurrentFormsHost();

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
