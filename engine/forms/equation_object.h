// Equations with windows: the coloured token listing that the equation
// editor and the listing windows paint, the cross references and the walk
// over the equation's variables, and the editor itself.
#pragma once

#include <memory>
#include <string>

#include "engine/equation.h"
#include "platform/core/color.h"
#include "platform/ui/canvas.h"

namespace qx::engine {

class TEquationForm;

// Colours of the listing (on a black background).
inline constexpr TColor kListingText = clWhite;
inline constexpr TColor kListingError = clRed;     // error background, depth-2 text
inline constexpr TColor kListingDepth1 = clAqua;   // cyan
inline constexpr TColor kListingCursor = clYellow;
inline constexpr TColor kListingBlack = clBlack;

// Where an equation's listing is painted.
class EquationPaintTarget : public ListCanvas {
 public:
  // The brush colour when the listing starts.
  virtual TColor Background() = 0;
  // The width of the target; lines end 13 pixels before it.
  virtual int TargetWidth() = 0;
  virtual int TextWidth(const std::string& text) = 0;
  // Fills the whole target with the background colour.
  virtual void FillBackground() = 0;
  virtual void PaintText(int x, int y, const std::string& text, TColor font, TColor back) = 0;

  void Clear() override { FillBackground(); }
  void TextOut(int x, int y, const std::string& text) override { PaintText(x, y, text, clWhite, Background()); }
};

// The listing on a paint box's canvas.
class TPaintBoxTarget : public EquationPaintTarget {
 public:
  explicit TPaintBoxTarget(TPaintBox& box) : box_(box) {}
  TColor Background() override { return box_.Canvas().Brush.Color; }
  int TargetWidth() override { return box_.width(); }
  int TextWidth(const std::string& text) override { return box_.Canvas().TextWidth(text); }
  int TextHeight(const std::string& text) override { return box_.Canvas().TextHeight(text); }
  void FillBackground() override;
  void PaintText(int x, int y, const std::string& text, TColor font, TColor back) override;

 private:
  TPaintBox& box_;
};

class EquationObject : public EquationObjectX {
 public:
  EquationObject();
  ~EquationObject() override;

  // Paints the listing on an EquationPaintTarget (other canvases get nothing)
  // and sets SyntaxMessage and ErrorCount.
  void List(ListCanvas& canvas) override;
  void Paint(EquationPaintTarget& target);
  // Opens the equation editor modally.
  void Specify() override;
  void CloseForms() override;
  // The models that use the equation, then its variables in token order.
  void ListXref(ListSink& sink) override;
  // The variables of the equation in token order (kind 3).
  BasicObject* NextLevel(bool continueWalk, std::int32_t& levelKind) override;

  TEquationForm* EditorForm() const { return EForm.get(); }

 private:
  std::unique_ptr<TEquationForm> EForm;
};

}  // namespace qx::engine
