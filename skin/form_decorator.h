#pragma once
// The form decorator ToxForm: a component that a form places on itself to
// own its frame.  It paints the caption bar (gradient or flat fill, icon,
// caption text with an ellipsis, italic leading words and a 3-D effect, 3-D
// effects about the caption and the frame), shows a row of caption buttons
// left of the system buttons with their tips (TNCButton, TNCCustomButton,
// the one program-wide TNCHint), adds "Rollup" and "Stay on Top" to the
// system menu, rolls the form up to its caption bar and back, keeps it on
// top, makes an empty spot of the client area a handle for moving the
// window, and can shape the window after a picture.
//
// The work is split by what it does: form_decorator.cpp (properties,
// roll-up, on top, hit test, system commands, sizes), caption_buttons.cpp
// (the buttons, their layout, mouse and tips), caption_painting.cpp (metrics
// and the painting) and picture_shape.cpp (the shape after a picture).

#include <QImage>
#include <QPointer>
#include <QRegion>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ui/canvas.h"
#include "platform/ui/form.h"
#include "platform/ui/hint_window.h"
#include "platform/ui/menus.h"
#include "platform/ui/timer.h"
#include "skin/skin_toolkit.h"

class QSystemTrayIcon;

namespace qx {
class TImageList;
}  // namespace qx

namespace qx::skin {

class ToxForm;

enum TCaptionButton { oxbRollUp, oxbHelp, oxbStart, oxbOnTop, oxbCustom };
using TCaptionButtons = unsigned;  // bits 1 << TCaptionButton
constexpr TCaptionButtons CaptionButtonBit(TCaptionButton b) { return 1u << b; }

enum ToxfOption { oxfActiveGradient, oxfInactiveGradient, oxfMinMax, oxfShowInTaskbar };
using ToxfOptions = unsigned;
constexpr ToxfOptions OptionBit(ToxfOption o) { return 1u << o; }

enum ToxfTrayShow { oxfRestored, oxfMinimized, oxfInvisible };
using ToxfTrayShows = unsigned;

enum ToxfPictureOption { oxfSizeable, oxfShowPicture, oxfShowCaption, oxfShowBorder, oxfShowSizeCorner };
using ToxfPictureOptions = unsigned;
constexpr ToxfPictureOptions PictureOptionBit(ToxfPictureOption o) { return 1u << o; }

enum TMinimizeAction { oxfMinimize, oxfHide, oxfClose, oxfNone };

enum TAlignment { taLeftJustify, taRightJustify, taCenter };

// ---- drawing -----------------------------------------------------------------

// What the caption painting draws with, so that tests can record the calls.
// Text goes in Font (its colour included) with a clear background.
class TCaptionPainter {
 public:
  virtual ~TCaptionPainter() = default;
  TFont Font;
  virtual int TextWidth(const std::string& text) = 0;
  virtual int TextHeight(const std::string& text) = 0;
  virtual void FillRect(const TRect& r, TColor c) = 0;
  virtual void Gradient(TGradient& g, const TRect& r) = 0;
  virtual void Icon(int x, int y, int width, int height, const QImage& icon) = 0;
  virtual void TextOut(int x, int y, const std::string& text) = 0;
  // DrawFrame3D: a positive width leaves r shrunk by it.
  virtual void Frame3D(TRect& r, TColor topLeft, int width, TColor bottomRight) = 0;
  // From (x1, y1) to (x2, y2), the end point left out.
  virtual void Line(int x1, int y1, int x2, int y2, TColor c) = 0;
  virtual void StretchPicture(const TRect& r, const QImage& picture) = 0;
  // Text centred in r (one line).
  virtual void CenteredText(const TRect& r, const std::string& text) = 0;
};

class TCanvasCaptionPainter : public TCaptionPainter {
 public:
  explicit TCanvasCaptionPainter(TCanvas& canvas) : canvas_(canvas) {}
  int TextWidth(const std::string& text) override;
  int TextHeight(const std::string& text) override;
  void FillRect(const TRect& r, TColor c) override;
  void Gradient(TGradient& g, const TRect& r) override;
  void Icon(int x, int y, int width, int height, const QImage& icon) override;
  void TextOut(int x, int y, const std::string& text) override;
  void Frame3D(TRect& r, TColor topLeft, int width, TColor bottomRight) override;
  void Line(int x1, int y1, int x2, int y2, TColor c) override;
  void StretchPicture(const TRect& r, const QImage& picture) override;
  void CenteredText(const TRect& r, const std::string& text) override;

 private:
  TCanvas& canvas_;
};

// ---- caption buttons -----------------------------------------------------------

enum TNCButtonState { nbUp, nbPressed, nbDown };

// A small button in the caption bar; its bounds are window pixels.
class TNCButton {
 public:
  explicit TNCButton(ToxForm* owner);
  virtual ~TNCButton() = default;
  TNCButton(const TNCButton&) = delete;
  TNCButton& operator=(const TNCButton&) = delete;

  ToxForm* Owner() const { return owner_; }
  int Left = 0, Top = 0, Width = 16, Height = 15;
  TRect Bounds() const { return {Left, Top, Left + Width, Top + Height}; }
  std::string Caption;
  std::string Hint;
  bool Enabled = true;
  QImage Glyph;
  QImage DownGlyph;
  int ImageIndex = -1;
  bool Tracking = false;
  bool ShowInCaption = true;
  int CaptionButtonIndex = -1;
  std::uint8_t Gap = 0;
  // The on-top button is a toggle: Down is its held state.
  bool Down = false;
  // A font of its own (the help and on-top buttons): name and style.
  bool OwnFont = false;
  std::string FontName;
  TFontStyles FontStyle = 0;
  std::function<void()> OnClick;

  TNCButtonState State() const { return pressed_ ? nbPressed : (Down ? nbDown : nbUp); }
  // The button's screen rectangle (the form window's top left plus the
  // bounds).
  TRect ScreenRect() const;
  // Mouse messages, at points relative to the button; Global is the pointer.
  void MouseDown(Qt::MouseButton button);
  void MouseMove(QPoint global);
  void MouseUp(Qt::MouseButton button, QPoint global);
  virtual void Click();
  // Draws the button into R (its bounds moved to the drawing's origin).
  void PaintInto(TCaptionPainter& painter, TRect r);
  // The tip asked for when the pointer rests on the button.
  virtual std::string TipText() const;

 private:
  bool ScreenContains(QPoint global) const;
  ToxForm* owner_;
  bool pressed_ = false;
};

class TNCCustomButton : public TNCButton {
 public:
  explicit TNCCustomButton(ToxForm* owner);
  ~TNCCustomButton() override;
  std::string PopupMenuName;
  std::string TipText() const override { return Hint; }
  // Pops the form's popup menu of that name, else reports the caption.
  void CustomClick();
};

// The standard tips, by CaptionButtonIndex.
extern const char* const StandardButtonHints[4];

// Field N (from 0) of a line of fields separated by Delimiter, trimmed of
// blanks and control characters; empty when there is no such field.
std::string ExtractField(const std::string& text, int n, char delimiter = ';');

// The one tip window of the caption buttons.
class TNCHint {
 public:
  TNCHint();
  ~TNCHint();
  const std::string& HintText() const { return hintText_; }
  TRect HintRect() const { return hintRect_; }
  void RequestHint(const std::string& text, const TRect& screenRect);
  void Cancel();
  // The tip shows (tests).
  bool Showing() const;
  THintWindow* Window() { return window_.get(); }
  TTimer ShowTimer{nullptr, "NCHintShow"};
  TTimer HideTimer{nullptr, "NCHintHide"};
  TTimer PollTimer{nullptr, "NCHintPoll"};

 private:
  void ShowNow();
  std::string hintText_;
  TRect hintRect_;
  std::unique_ptr<THintWindow> window_;
};
TNCHint& NCHint();
// How far the pointer's picture reaches below its hot spot.
int CursorHeightBelowHotSpot();

// ---- the picture shape ---------------------------------------------------------

// The shape of a picture stretched to Width x Height (client pixels): every
// pixel whose colour differs from the bottom-left pixel's, grown by the
// two-pixel bevel; and the bevel's outer rings.  No shape when no pixel
// differs.
struct TPictureShape {
  std::optional<QRegion> Shape;
  QRegion BevelLight;
  QRegion BevelDark;
};
TPictureShape BuildPictureShape(const QImage& picture, int width, int height);
// Only the pixel runs (no bevel).
QRegion PictureRuns(const QImage& stretched);

// ---- the decorator -----------------------------------------------------------------

class ToxForm : public ToxBaseSubClass {
 public:
  // Owner must be a form ("A Form MUST be the owner").
  explicit ToxForm(QObject* owner);
  ~ToxForm() override;
  TForm* Form() const { return form_; }

  // Reads the properties (as a form resource does): ReadingState holds
  // meanwhile; the custom buttons are parsed afterwards.
  void ReadState(const std::function<void(ToxForm&)>& reader);
  bool ReadingState() const { return reading_; }
  // Properties are read: system-menu items, the picture's shape.
  void Loaded();

  // Properties.
  void SetEnabled(bool on) override;
  TColor ActiveGradient() const { return activeGradient_.StartColor(); }
  void SetActiveGradient(TColor c);
  TColor InactiveGradient() const { return inactiveGradient_.StartColor(); }
  void SetInactiveGradient(TColor c);
  std::string Caption() const;
  void SetCaption(const std::string& caption);
  int ItalicWords() const { return italicWords_; }
  void SetItalicWords(int n);
  ToxfOptions Options() const { return options_; }
  void SetOptions(ToxfOptions o);
  TCaptionButtons CaptionButtons() const { return captionButtons_; }
  void SetCaptionButtons(TCaptionButtons b);
  const std::vector<std::string>& CustomButtons() const { return customLines_; }
  void SetCustomButtons(const std::vector<std::string>& lines);
  int CustomButtonIndex() const { return customButtonIndex_; }
  void SetCustomButtonIndex(int i);
  bool RollUp() const { return rollUp_; }
  void SetRollUp(bool v);
  T3DEffect ActiveCaption = ox3Normal, ActiveText = ox3Normal, ActiveBorder = ox3Normal;
  T3DEffect InactiveCaption = ox3Normal, InactiveText = ox3Normal, InactiveBorder = ox3Normal;
  void SetEffects(T3DEffect activeCaption, T3DEffect activeText, T3DEffect activeBorder, T3DEffect inactiveCaption,
                  T3DEffect inactiveText, T3DEffect inactiveBorder);
  int MinWidth = 0, MinHeight = 0, MaxWidth = 400, MaxHeight = 300;
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment a);
  bool OnTop() const;
  void SetOnTop(bool v);
  QImage TrayIcon;
  std::string TrayHint() const { return trayHint_; }
  void SetTrayHint(const std::string& hint);
  // Cleared when the menu goes.
  QPointer<TPopupMenu> TrayMenu;
  bool TrayEnabled() const { return trayEnabled_; }
  void SetTrayEnabled(bool on);
  ToxfTrayShows TrayShows() const { return trayShows_; }
  void SetTrayShows(ToxfTrayShows s);
  TMinimizeAction MinimizeAction = oxfMinimize;
  const TImageList* Images() const { return images_; }
  void SetImages(const TImageList* images);
  TColor ActiveTextColor() const { return activeTextColor_; }
  void SetActiveTextColor(TColor c);
  TColor InactiveTextColor() const { return inactiveTextColor_; }
  void SetInactiveTextColor(TColor c);
  const QImage& Picture() const { return picture_; }
  void SetPicture(const QImage& picture);
  bool Moveable = true;
  ToxfPictureOptions PictureOptions() const { return pictureOptions_; }
  void SetPictureOptions(ToxfPictureOptions o);

  // Events.
  std::function<void(ToxForm*)> OnRollUp;
  std::function<void(ToxForm*, const std::string&)> OnButtonClick;
  std::function<void(ToxForm*, QWidget* control, int contextId, bool& cancel)> OnHelpSelect;
  std::function<void(ToxForm*, TMinimizeAction&)> OnMinimize;
  std::function<void(ToxForm*)> OnTrayClick, OnTrayDblClk;

  virtual void DoRollUp();
  virtual void DoButtonClick(const std::string& caption);
  virtual void DoHelpSelect(QWidget* control, int contextId, bool& cancel);
  virtual void DoTrayClick();
  virtual void DoTrayDblClk();
  // The buttons from the right end of the caption leftwards; where the
  // caption cover (SetCaptionCover) stands over any of them, the whole row
  // stands left of it instead, when the caption has room (not while the
  // window runs modally or stays on top, above the cover, unless it lies
  // under the cover's whole place).
  virtual void ArrangeCaptionButtons();
  // Off: the buttons stay at the caption's right end under the cover (the
  // main window, whose caption the cover keeps clear of by itself).
  bool KeepButtonsClear = true;
  // Arranges the buttons for where the cover stands now; the caption is
  // painted again when one moved.
  void FollowCaptionCover();
  void Changed() override;
  void Rehook() override;
  void FrameChanged();

  // The toggles of the roll-up and on-top buttons and system-menu items.
  void RollUpToggle();
  void OnTopToggle();

  // Buttons.
  TNCButton* OnTopButton() const { return buttons_[0].get(); }
  TNCButton* RollUpButton() const { return buttons_[1].get(); }
  TNCButton* HelpButton() const { return buttons_[2].get(); }
  TNCButton* StartButton() const { return buttons_[3].get(); }
  int CustomButtonCount() const { return static_cast<int>(custom_.size()); }
  TNCCustomButton* CustomButton(int i) const { return custom_.at(i).get(); }
  // Every button, in creation order.
  std::vector<TNCButton*> AllButtons() const;
  void ParseCustomButtons();
  // The button under a window point that takes the mouse, or none.
  TNCButton* ButtonAt(QPoint windowPos) const;

  // Metrics and painting.
  void ReadSystemMetrics();
  int FrameWidth() const { return frameWidth_; }
  int FrameHeight() const { return frameHeight_; }
  int CaptionHeight() const { return captionHeight_; }
  int CaptionButtonWidth() const { return captionButtonWidth_; }
  int MenuHeight() const { return menuHeight_; }
  int ButtonsLeft() const { return buttonsLeft_; }
  const TFont& CaptionFont() const { return captionFont_; }
  bool IsActive() const { return isActive_; }
  int SystemButtonsWidth() const;
  // The caption rectangle (window pixels).
  TRect CaptionRect() const;
  // Asks for the caption to be painted again.
  void PaintCaption();
  // The caption image for the look, R its size.
  void RenderCaption(TCaptionPainter& painter, TRect r, bool active);
  // The caption text in R. Background, when given, is the colour of each
  // pixel column of the caption image: the system's caption text colours
  // then give way to white or black where they would not read on it.
  void DrawCaptionText(TCaptionPainter& painter, TRect r, TColor colour, bool active,
                       const std::vector<TColor>& background = {});
  void DrawBorderEffect(TCaptionPainter& painter, int windowWidth, int windowHeight, bool active);
  void DrawCaptionEffect(TCaptionPainter& painter, int windowWidth, bool active);
  // The whole non-client painting into a picture of the window.
  void PaintNonClient(QImage& window, bool active);
  TGradient& ActiveGradientObject() { return activeGradient_; }
  TGradient& InactiveGradientObject() { return inactiveGradient_; }

  // The picture shape.
  bool IsPictureShaped() const { return !picture_.isNull() && !rollUp_; }
  void PictureChanged();
  void BuildShapeRegion();
  void ApplyShapeRegion();
  const std::optional<QRegion>& ShapeRegion() const { return shape_; }
  const QRegion& BevelLightRegion() const { return bevelLight_; }
  const QRegion& BevelDarkRegion() const { return bevelDark_; }
  int ShapeWidth() const { return shapeWidth_; }
  int ShapeHeight() const { return shapeHeight_; }

  int UnrolledHeight() const { return unrolledHeight_; }
  bool TrayShown() const { return trayShown_; }
  void UpdateTrayIcon();

  // The standard glyphs, 10 x 10.
  static QImage GlyphResource(const std::string& name);

 protected:
  bool WndProc(QEvent* event) override;
  // Nothing reaches WndProc once the form is being taken down.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend class TNCButton;
  friend class TNCCustomButton;
  void SizeHandling();
  // Context help for a control of the form (a click of the help mode).
  void ContextHelp(QWidget* control, QPoint globalPos);
  int HitTestAdjust(int answer, QPoint windowPos, QWidget* control);
  bool SysCommandHook(unsigned command, bool afterTheFact);
  void MinMaxInfo(QSize& minTrack, QSize& maxTrack);
  bool EraseBackground(QImage& image);
  bool MouseHook(TNCMouseEvent& ev);
  bool Running() const { return !reading_ && !destroying_; }

  TForm* form_ = nullptr;
  bool reading_ = false;
  bool destroying_ = false;
  TGradient activeGradient_, inactiveGradient_;
  int italicWords_ = 1;
  ToxfOptions options_ = OptionBit(oxfActiveGradient) | OptionBit(oxfInactiveGradient);
  TCaptionButtons captionButtons_ = CaptionButtonBit(oxbRollUp) | CaptionButtonBit(oxbHelp) |
                                    CaptionButtonBit(oxbStart) | CaptionButtonBit(oxbOnTop) |
                                    CaptionButtonBit(oxbCustom);
  std::vector<std::string> customLines_;
  int customButtonIndex_ = -1;
  bool rollUp_ = false;
  TAlignment alignment_ = taLeftJustify;
  std::string trayHint_;
  bool trayEnabled_ = false;
  ToxfTrayShows trayShows_ = 0;
  bool trayShown_ = false;
  bool trayChanged_ = true;
  QSystemTrayIcon* tray_ = nullptr;
  const TImageList* images_ = nullptr;
  TColor activeTextColor_ = clCaptionText;
  TColor inactiveTextColor_ = clInactiveCaptionText;
  QImage picture_;
  ToxfPictureOptions pictureOptions_ = PictureOptionBit(oxfSizeable) | PictureOptionBit(oxfShowPicture);

  int unrolledHeight_ = 0;
  bool rollingBusy_ = false;
  std::unique_ptr<TNCButton> buttons_[4];
  std::vector<std::unique_ptr<TNCCustomButton>> custom_;
  TNCButton* capture_ = nullptr;  // the button that took the last press
  bool isActive_ = false;
  int frameWidth_ = 0, frameHeight_ = 0, captionHeight_ = 0, captionButtonWidth_ = 0, menuHeight_ = 0;
  int buttonsLeft_ = 0, lastWidth_ = 0;
  // Where the buttons begin at the caption's right end, without a cover.
  int naturalButtonsLeft_ = 0;
  TFont captionFont_;
  bool settingCaption_ = false;

  std::optional<QRegion> shape_;
  QRegion bevelLight_, bevelDark_;
  int shapeWidth_ = 0, shapeHeight_ = 0;
  bool shapeStale_ = false;
  bool reshaping_ = false;
};

// A window that stays over the other windows' captions (the view bar): the
// caption buttons of every decorated window keep clear of it while it
// shows, and follow when it moves, shows or hides. Null: none.
void SetCaptionCover(QWidget* cover);
QWidget* CaptionCover();

// The settings every decorated window of the program shares: no italic
// words, plain effects, no tray icon, no limits; unless the window keeps the
// default look, no gradient options and the system's caption colours as
// start colours.  Then the caption, the buttons and the custom lines.
// More: further properties the window reads with these.
void ApplyFormDecoratorSettings(ToxForm& form, const std::string& caption, TCaptionButtons buttons,
                                const std::vector<std::string>& customLines, bool defaultLook = false,
                                const std::function<void(ToxForm&)>& more = {});

}  // namespace qx::skin
