#pragma once
// The 3-D label (TBvLabel): a caption drawn raised, recessed or shadowed
// inside the layered border, optionally turned by an angle about one of nine
// centre points or set along an ellipse, blinking in step with every other
// blinking label, and changing colour while the mouse is over it.

#include <QImage>
#include <QWidget>
#include <functional>
#include <string>

#include "controls/common_3d.h"
#include "platform/ui/standard_controls.h"

namespace qx {

enum TRotation { roNone, roFlat, roCurve };
enum TCenterPoint {
  cpUpperLeft,
  cpUpperCenter,
  cpUpperRight,
  cpLeftCenter,
  cpCenter,
  cpRightCenter,
  cpLowerLeft,
  cpLowerCenter,
  cpLowerRight
};
enum TTextLayout { tlTop, tlCenter, tlBottom };

class TBvLabel : public TControlOf<QWidget>, public TBlinkingControl {
 public:
  explicit TBvLabel(QWidget* parent, const std::string& caption = {});
  ~TBvLabel() override;

  std::string Caption() const { return caption_; }
  void SetCaption(const std::string& c);
  const TFont& Font() const { return font_; }
  void SetFont(const TFont& f);
  TColor Color() const { return color_; }
  void SetColor(TColor c);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment a);
  TTextLayout Layout() const { return layout_; }
  void SetLayout(TTextLayout l);
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool w);
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool a);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool t);
  bool ShowAccelChar = true;

  TTextStyle TextStyle() const { return textStyle_; }
  void SetTextStyle(TTextStyle s);
  bool LightTextStyle() const { return lightTextStyle_; }
  void SetLightTextStyle(bool l);
  TColor HighlightColor() const { return highlightColor_; }
  void SetHighlightColor(TColor c);
  TColor ShadowColor() const { return shadowColor_; }
  void SetShadowColor(TColor c);
  int ShadowDepth() const { return shadowDepth_; }
  void SetShadowDepth(int d);
  int Angle() const { return angle_; }
  void SetAngle(int a);
  TRotation Rotation() const { return rotation_; }
  void SetRotation(TRotation r);
  TCenterPoint CenterPoint() const { return centerPoint_; }
  void SetCenterPoint(TCenterPoint c);
  bool Blinking() const { return blinking_; }
  void SetBlinking(bool b);
  TColor BlinkColor() const { return blinkColor_; }
  void SetBlinkColor(TColor c);
  // The shared blink list's intervals: one setting for every label.
  int BlinkIntervalOn() const;
  void SetBlinkIntervalOn(int ms);
  int BlinkIntervalOff() const;
  void SetBlinkIntervalOff(int ms);
  bool FlyByEnabled() const { return flyByEnabled_; }
  void SetFlyByEnabled(bool f);
  TColor FlyByColor() const { return flyByColor_; }
  void SetFlyByColor(TColor c) { flyByColor_ = c; }

  TSides FrameSides() const { return border_.FrameSides; }
  void SetFrameSides(TSides s);
  TFrameStyle BorderOuter() const { return border_.Outer; }
  void SetBorderOuter(TFrameStyle s);
  TFrameStyle BorderInner() const { return border_.Inner; }
  void SetBorderInner(TFrameStyle s);
  TSides BorderSides() const { return border_.Sides; }
  void SetBorderSides(TSides s);
  int BorderWidth() const { return border_.Width; }
  void SetBorderWidth(int w);
  TColor BorderColor() const { return border_.Color; }
  void SetBorderColor(TColor c);
  TColor BorderHighlight() const { return border_.Highlight; }
  void SetBorderHighlight(TColor c);
  TColor BorderShadow() const { return border_.Shadow; }
  void SetBorderShadow(TColor c);
  int BevelWidth() const { return border_.BevelWidth; }
  void SetBevelWidth(int w);
  TColor FlatColor() const { return border_.FlatColor; }
  void SetFlatColor(TColor c);

  // The colour the caption is drawn in now (normal or blink colour).
  TColor CurrentCaptionColor() const { return currentColor_; }
  // The centre of rotation for the label's size and settings.
  TPoint CenterPointAt() const;
  // The size automatic sizing gives the label now.
  QSize AdjustedSize() const;

  bool BlinkQuery() const override { return blinking_; }
  void BlinkPhaseChanged(int phase) override;

  std::function<void()> OnMouseEnter;
  std::function<void()> OnMouseLeave;

 protected:
  void paintEvent(QPaintEvent*) override;
  void enterEvent(QEnterEvent*) override;
  void leaveEvent(QEvent*) override;
  void changeEvent(QEvent*) override;

 private:
  void Changed();
  void AdjustBounds();
  void DrawStraight(TCanvas& canvas);
  void DrawCurved(TCanvas& canvas);
  // Draws text at (x, y) with the style's passes: the shadow at +shadow,
  // the text itself at -mainShift.
  void StyledTextOut(TCanvas& canvas, const TRect& clip, int x, int y, const std::string& text, int shadow,
                     int mainShift);

  std::string caption_;
  TFont font_;
  TColor color_ = clBtnFace;
  TAlignment alignment_ = taLeftJustify;
  TTextLayout layout_ = tlTop;
  bool wordWrap_ = false;
  bool autoSize_ = true;
  bool transparent_ = false;
  TTextStyle textStyle_ = tsRecessed;
  bool lightTextStyle_ = false;
  TColor highlightColor_ = clBtnHighlight;
  TColor shadowColor_ = clBtnShadow;
  int shadowDepth_ = 2;
  int angle_ = 0;
  TRotation rotation_ = roNone;
  TCenterPoint centerPoint_ = cpCenter;
  bool blinking_ = false;
  TColor blinkColor_ = clHighlight;
  bool flyByEnabled_ = false;
  TColor flyByColor_ = clHighlight;
  TColor normalColor_;
  TColor currentColor_;
  TColor savedFontColor_;
  bool flyByActive_ = false;
  TBorderLayers border_;
  QImage image_;
};

}  // namespace qx
