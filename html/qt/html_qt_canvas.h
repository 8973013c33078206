// The page engine on Qt surfaces: the engine's canvas over the window
// layer's canvas, a window that the engine invalidates and gives cursors to,
// pictures and their masks as images with alpha, and the engine's cursors as
// Qt cursors.
#pragma once

#include <QCursor>
#include <QImage>
#include <QWidget>

#include "html/floating_objects.h"
#include "html/html_container.h"
#include "platform/ui/canvas.h"

namespace qx::html {

// A picture as a 32-bit image with alpha: transparent where the mask is
// white (or, without a mask, where a transparent picture has its
// transparent colour).
QImage ToQImage(const TBitmap& picture, const TBitmap* mask = nullptr);
// The part of it within Part (in the picture's pixels).
QImage ToQImage(const TBitmap& picture, const TBitmap* mask, const QRect& part);

// A Qt cursor of one of the engine's cursor numbers (the arrow for others).
QCursor HtmlCursor(int number);

// Takes the colour depth of the application's primary screen (when there is
// one) as the engine's screen colour depth; called once at start-up.
void UseScreenColorDepth();

class THtmlQtCanvas : public THtmlCanvas {
 public:
  explicit THtmlQtCanvas(TCanvas& canvas, bool monochrome = false) : canvas_(canvas), monochrome_(monochrome) {}
  bool Monochrome() const override { return monochrome_; }
  void SetTextFont(const TFontSpec& font, TColorRef color) override;
  int TextWidth(std::string_view text) override { return canvas_.TextWidth(text); }
  int TextHeight(std::string_view text) override { return canvas_.TextHeight(text); }
  void TextOutClipped(const THtmlRect& clip, int x, int y, std::string_view text) override;
  void FillRect(const THtmlRect& r, TColorRef color) override;
  void Polyline(const std::vector<THtmlPoint>& points, TColorRef color) override;
  void StretchPicture(const THtmlRect& dest, const TBitmap& picture, const TBitmap* mask) override;
  void DrawFocusRect(const THtmlRect& r) override;

 private:
  TCanvas& canvas_;
  bool monochrome_;
};

// The window of a document: invalidation repaints the widget's rectangle,
// cursors are set on it, and its panels are child frames of it.
class THtmlQtContainer : public THtmlContainer {
 public:
  explicit THtmlQtContainer(QWidget* widget) : widget_(widget) {}
  std::unique_ptr<ThvPanel> CreatePanel() override;
  void InvalidateRect(const THtmlRect& r, bool erase) override;
  void SetCursor(int number) override;
  // The form controls go on the widget (html/qt/form_windows.h).
  std::unique_ptr<TFormWindow> CreateFormWindow(TFormWindowKind kind, const TFontSpec& font) override;

 private:
  QWidget* widget_;
};

}  // namespace qx::html
