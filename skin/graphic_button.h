#pragma once
// The skinned graphic button (ToxCustomGraphicButton, published as
// ToxGraphicButton): a windowless button with a picture per state, a caption
// in relief, a bevel in one of nine looks and five behaviours (command,
// toggle in a radio group of its siblings, auto-repeat, menu and combo
// drop-down), hot tracking and keyboard mnemonics; with its background and
// border-inset sub-objects.  How a face is painted: button_painting.cpp.

#include <QImage>
#include <QMenu>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/graphic_control.h"
#include "platform/ui/timer.h"
#include "skin/skin_toolkit.h"

namespace qx::skin {

enum ToxBtnStyle { bsAuto, bsWin31, bsWin95, bsInset, bsDarkBevel, bsSpeed, bsWin97, bsBorderless, bsShaped };
enum ToxButtonType { oxbCommand, oxbToggle, oxbRepeat, oxbMenu, oxbCombo };
enum ToxBorderColors { oxbCustomColor, oxbWinColor, oxbAutoColor, oxbAutoShade };
enum ToxbOption : unsigned { oxbCacheImages = 1, oxbUsePalette = 2, oxbSmallIcons = 4, oxbNoPicEffects = 8 };
// The relief of the caption.
enum TFontStyle { fsNone, fsNormal, fsRaised, fsInset, fsRidged, fsGrooved, fsShadow };
enum TFocusStyles : unsigned { fsDefault = 1, fsText = 2, fsOutline = 4, fsBoldFont = 8 };

// The look bsAuto stands for on this system.
ToxBtnStyle ResolveStyle(ToxBtnStyle style);

class ToxCustomGraphicButton;

class ToxBackground {
 public:
  explicit ToxBackground(std::function<void()> changed) : changed_(std::move(changed)) {}
  bool DitherDown = true;
  ToxBackgroundStyle Style() const { return style_; }
  void SetStyle(ToxBackgroundStyle s);
  const QImage& Picture() const { return picture_; }
  void SetPicture(const QImage& p);
  TColor Gradient() const { return gradient_.StartColor(); }
  void SetGradient(TColor c);
  TGradient& GradientPainter() { return gradient_; }

 private:
  std::function<void()> changed_;
  ToxBackgroundStyle style_ = oxbSolid;
  QImage picture_;
  TGradient gradient_;
};

class ToxBorderInset {
 public:
  explicit ToxBorderInset(ToxCustomGraphicButton* owner) : owner_(owner) {}
  int Left() const { return left_; }
  int Top() const { return top_; }
  int Right() const { return right_; }
  int Bottom() const { return bottom_; }
  void SetLeft(int v);
  void SetTop(int v);
  void SetRight(int v);
  void SetBottom(int v);

 private:
  void Set(int& field, int v);
  ToxCustomGraphicButton* owner_;
  int left_ = 0, top_ = 0, right_ = 0, bottom_ = 0;
};

// One ring of a bevel: DrawFrame3D of width 1 with these colours; Grow makes
// the ring one pixel larger at the right and bottom.
struct TBevelRing {
  TColor TopLeft;
  TColor BottomRight;
  bool Grow = false;
  bool operator==(const TBevelRing&) const = default;
};
struct TBevelColors {
  TColor Light, Highlight, Shadow, Dark;
};
// The rings of a look, inwards.  Down: pressed or latched; Pressed: pressed
// now; Frame: the default/focus frame; Hot: the pointer is over the button.
std::vector<TBevelRing> BevelRings(ToxBtnStyle look, bool down, bool pressed, bool value, bool frame, bool hot,
                                   bool enabled, bool autoShade, const TBevelColors& c);

// Which face a state shows: 0 up, 1 hot, 2 pressed, 3 default, 4 focused,
// 5 disabled, 6 arrow pressed.  State: 0 normal, 1 disabled, 2 selected,
// 4 arrow pressed.  HotLook: the look shows a hot face.
int FaceIndexOf(int state, bool focusLook, bool defaultLook, bool fsDefaultSet, bool mouseInside, bool hotLook);

// Where a picture of size `size` goes in `client` for a PictureX/Y value.
int PlacePicture(int setting, int client, int size);

class ToxCustomGraphicButton : public TGraphicControl {
  Q_OBJECT

 public:
  explicit ToxCustomGraphicButton(QWidget* parent);
  ~ToxCustomGraphicButton() override;

  // --- properties -----------------------------------------------------------
  ToxBtnStyle Style() const { return style_; }
  void SetStyle(ToxBtnStyle s);
  ToxBtnStyle EffectiveStyle() const { return effective_; }
  ToxButtonType ButtonType() const { return type_; }
  void SetButtonType(ToxButtonType t);
  bool Value() const { return value_; }
  virtual void SetValue(bool v);
  int Group() const { return group_; }
  void SetGroup(int g);
  bool GroupAllowNoSel() const { return allowNoSel_; }
  void SetGroupAllowNoSel(bool b);
  int Delay = 200;
  int InitDelay = 400;
  void SetCaption(const std::string& caption) override;
  TColor Color() const { return color_; }
  void SetColor(TColor c);
  const TFont& Font() const { return font_; }
  void SetFont(const TFont& f);
  TFontStyle Font3D() const { return font3D_; }
  void SetFont3D(TFontStyle f);
  bool MultiLine() const { return multiLine_; }
  void SetMultiLine(bool m);
  const QImage& PictureUp() const { return picUp_; }
  const QImage& PictureDown() const { return picDown_; }
  const QImage& PictureDisabled() const { return picDisabled_; }
  const QImage& PictureOver() const { return picOver_; }
  void SetPictureUp(const QImage& p);
  void SetPictureDown(const QImage& p);
  void SetPictureDisabled(const QImage& p);
  void SetPictureOver(const QImage& p);
  int PictureX() const { return pictureX_; }
  int PictureY() const { return pictureY_; }
  void SetPictureX(int v);
  void SetPictureY(int v);
  int TextX() const { return textX_; }
  int TextY() const { return textY_; }
  void SetTextX(int v);
  void SetTextY(int v);
  int TextAngle() const { return textAngle_; }
  void SetTextAngle(int a);
  unsigned Options() const { return options_; }
  void SetOptions(unsigned o);
  bool Grayed() const { return grayed_; }
  void SetGrayed(bool g);
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int i);
  const std::vector<QImage>* Images() const { return images_; }
  void SetImages(const std::vector<QImage>* images);
  bool Animate = false;  // no picture of this system is animated
  ToxBorderColors BorderColors() const { return borderColors_; }
  void SetBorderColors(ToxBorderColors b);
  TColor ShadowColor() const { return shadowColor_; }
  void SetShadowColor(TColor c);
  TColor BtnLightColor() const { return light_; }
  TColor BtnHighlightColor() const { return highlight_; }
  TColor BtnShadowColor() const { return shadow_; }
  TColor BtnDkShadowColor() const { return dark_; }
  void SetBtnLightColor(TColor c);
  void SetBtnHighlightColor(TColor c);
  void SetBtnShadowColor(TColor c);
  void SetBtnDkShadowColor(TColor c);
  ToxBackground& Background() { return background_; }
  ToxBorderInset& BorderInset() { return inset_; }
  QMenu* PopupMenu() const { return popup_; }
  void SetPopupMenu(QMenu* m) { popup_ = m; }
  TCaptionStrings& Lines() { return *lines_; }
  unsigned FocusStyle = 0;

  // --- state ----------------------------------------------------------------
  int PaintState() const { return paintState_; }
  bool Tracking() const { return tracking_; }
  bool MouseInside() const { return mouseInside_; }
  bool DefaultLook() const { return defaultLook_; }
  bool FocusLook() const { return focusLook_; }
  void SetDefaultLook(bool b);
  void SetFocusLook(bool b);
  TRect PictureRect() const { return pictureRect_; }
  TRect TextRect() const { return textRect_; }
  unsigned CachedFaces() const { return cachedFaces_; }
  // Faces composed so far (not copied from the cache).
  int Compositions() const { return compositions_; }
  // The face colour: Color, or the parent's colour shaded by a shade code.
  TColor FaceColor() const;
  int FaceIndex() const;
  TBevelColors BevelColors() const;
  // The windowed button that owns this one, or nullptr.
  QWidget* OwnerButton() const { return ownerButton_; }
  void SetOwnerButton(QWidget* owner) { ownerButton_ = owner; }

  // --- events ----------------------------------------------------------------
  std::function<void()> OnClick;
  std::function<void()> OnChange;
  std::function<void()> OnMouseEnter;
  std::function<void()> OnMouseLeave;
  std::function<void(Qt::MouseButton, Qt::KeyboardModifiers, int, int)> OnMouseDown;
  std::function<void(Qt::MouseButtons, Qt::KeyboardModifiers, int, int)> OnMouseMove;
  std::function<void(Qt::MouseButton, Qt::KeyboardModifiers, int, int)> OnMouseUp;

  // --- behaviour ------------------------------------------------------------
  bool HitTest(int x, int y) const;
  void SetMouseInside(bool b);
  void ResetFaces();
  void Click();
  void Change();
  void DropDown();
  void NotifyGroup();
  void ButtonPressed(int group, ToxCustomGraphicButton* sender);
  void SetPaintState(int s) { paintState_ = s; }
  void Repaint() { update(); }
  std::intptr_t Perform(unsigned msg, std::intptr_t wParam, std::intptr_t lParam) override;
  bool DialogChar() override;

  // Paints the current face into the canvas of the button's size (the
  // button's own paint draws this onto itself).
  void DrawFace(TCanvas& target, bool selected);
  // The current face as an image (tests, screenshots).
  QImage FaceImage();
  // The bevel rings the last composed face drew.
  const std::vector<TBevelRing>& LastRings() const { return lastRings_; }

  // The whole repeat cycle: RepeatTick fires the timer's clicks.
  TTimer* RepeatTimerForTest() const { return repeatTimer_; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseDoubleClickEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void enterEvent(QEnterEvent*) override;
  void leaveEvent(QEvent*) override;
  void changeEvent(QEvent*) override;

 private:
  friend class ToxBorderInset;
  void Pressed(int x, int y);
  void RepeatTick();
  void SwapRepeatPictures(bool onlyWhenSwapped);
  void ApplyBorderColors();
  void UpdateAnimation(int state);
  bool HotLook() const;
  const QImage* ChoosePicture(int state) const;
  void LayoutPicture(const QImage* pic);
  unsigned LayoutText(TCanvas& c, bool selected);
  void DrawBackground(TCanvas& c, const TRect& face);
  void DrawCaption(TCanvas& c, unsigned format, bool selected);
  void DrawFrame(TCanvas& c, TRect& face, bool frame, bool pressed);
  void DrawPicture(TCanvas& c, const QImage* pic, const QImage& mask, bool selected);
  void FillInsets(TCanvas& c);

  ToxBtnStyle style_ = bsAuto;
  ToxBtnStyle effective_ = bsWin97;
  ToxButtonType type_ = oxbCommand;
  bool value_ = false;
  int group_ = 0;
  bool allowNoSel_ = false;
  TColor color_ = clBtnFace;
  TFont font_;
  TFontStyle font3D_ = fsNormal;
  bool multiLine_ = false;
  QImage picUp_, picDown_, picDisabled_, picOver_;
  int pictureX_ = 1, pictureY_ = 1, textX_ = -5, textY_ = -5, textAngle_ = 0;
  unsigned options_ = oxbCacheImages;
  bool grayed_ = false;
  int imageIndex_ = -1;
  const std::vector<QImage>* images_ = nullptr;
  ToxBorderColors borderColors_ = oxbWinColor;
  TColor shadowColor_ = clGray;
  TColor light_ = cl3DLight, highlight_ = clBtnHighlight, shadow_ = clBtnShadow, dark_ = cl3DDkShadow;
  ToxBackground background_;
  ToxBorderInset inset_;
  QPointer<QMenu> popup_;
  std::unique_ptr<TCaptionStrings> lines_;

  int paintState_ = 0;
  bool tracking_ = false;
  bool mouseInside_ = false;
  bool defaultLook_ = false;
  bool focusLook_ = false;
  QImage faceCache_;
  unsigned cachedFaces_ = 0;
  int compositions_ = 0;
  TTimer* repeatTimer_ = nullptr;
  int animationState_ = 0;
  TRect pictureRect_, textRect_;
  std::vector<TBevelRing> lastRings_;
  QPointer<QWidget> ownerButton_;
};

class ToxGraphicButton : public ToxCustomGraphicButton {
  Q_OBJECT

 public:
  using ToxCustomGraphicButton::ToxCustomGraphicButton;
};

// The byte the repeat buttons share: 1 while a held button shows its
// swapped pictures.
int RepeatPhase();

}  // namespace qx::skin
