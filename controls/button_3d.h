#pragma once
// 3-D push buttons (TBvButton: frames tinted from the button's colour, sticky
// groups, default and cancel keys, raised, recessed or shadowed captions) and
// tool-bar buttons (TBvToolbarButton: flat glyph buttons with a hot glyph
// while the mouse is over them and a caption that can be hidden).

#include <QImage>
#include <QShortcut>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "controls/action.h"
#include "controls/common_3d.h"
#include "platform/ui/form.h"
#include "platform/ui/standard_controls.h"

namespace qx {

// The windowed base: caption drawing and mouse tracking.
class TBvCustomButton : public TControlOf<QWidget> {
 public:
  explicit TBvCustomButton(QWidget* parent);

  std::string Caption() const { return caption_; }
  void SetCaption(const std::string& c);
  TColor Color() const { return color_; }
  void SetColor(TColor c);
  const TFont& Font() const { return font_; }
  void SetFont(const TFont& f);

  TAlignmentVertical AlignmentVertical() const { return alignmentVertical_; }
  void SetAlignmentVertical(TAlignmentVertical v);
  TTextStyle TextStyle() const { return textStyle_; }
  void SetTextStyle(TTextStyle v);
  bool LightTextStyle() const { return lightTextStyle_; }
  void SetLightTextStyle(bool v);
  TColor HighlightColor() const { return highlightColor_; }
  void SetHighlightColor(TColor v);
  TColor ShadowColor() const { return shadowColor_; }
  void SetShadowColor(TColor v);
  int ShadowDepth() const { return shadowDepth_; }
  void SetShadowDepth(int v);

  bool Pressed() const { return pressed_; }
  bool MouseInside() const { return mouseInside_; }

  std::function<void()> OnClick;
  std::function<void()> OnMouseEnter;
  std::function<void()> OnMouseLeave;

  // The caption in r with the DrawText format flags.
  virtual void DrawCaption(TCanvas& canvas, TRect r, unsigned flags);

 protected:
  virtual void ClickAction() {}
  virtual void CaptionChanged() {}
  virtual void Paint(TCanvas& canvas) = 0;
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void enterEvent(QEnterEvent*) override;
  void leaveEvent(QEvent*) override;
  void focusInEvent(QFocusEvent*) override;
  void focusOutEvent(QFocusEvent*) override;
  void changeEvent(QEvent*) override;
  virtual bool RepaintOnHover() const { return false; }

  bool pressed_ = false;
  bool tracking_ = false;
  bool mouseInside_ = false;
  TColor color_ = clBtnFace;
  TFont font_;

 private:
  std::string caption_;
  TAlignmentVertical alignmentVertical_ = avCenter;
  TTextStyle textStyle_ = tsNormal;
  bool lightTextStyle_ = false;
  TColor highlightColor_ = clBtnHighlight;
  TColor shadowColor_ = clBtnShadow;
  int shadowDepth_ = 2;
  QImage image_;
};

class TBvButton : public TBvCustomButton, public TDialogKeyControl {
 public:
  explicit TBvButton(QWidget* parent, const std::string& caption = {});
  ~TBvButton() override;

  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment a);
  bool Default() const { return default_; }
  void SetDefault(bool d);
  bool Cancel() const { return cancel_; }
  void SetCancel(bool c) { cancel_ = c; }
  int ModalResult = 0;
  int GroupIndex() const { return groupIndex_; }
  void SetGroupIndex(int g);
  bool Down() const { return down_; }
  void SetDown(bool d);
  bool AllowAllUp() const { return allowAllUp_; }
  void SetAllowAllUp(bool a);
  bool FrameFlat() const { return frameFlat_; }
  void SetFrameFlat(bool f);
  bool ShowDownPattern() const { return showDownPattern_; }
  void SetShowDownPattern(bool s);
  bool ShowFocusRect() const { return showFocusRect_; }
  void SetShowFocusRect(bool s);

  // Whether Return clicks this button now.
  bool ActiveDefault() const { return activeDefault_; }

  // The click as the user's: a group toggle, then the modal result and OnClick.
  void Click() { ClickAction(); }
  bool DialogKey(int key) override;

  // The 8 x 8 pattern of a stuck-down button of this colour.
  static QImage DownPattern(TColor color);

 protected:
  void ClickAction() override;
  void Paint(TCanvas& canvas) override;
  void keyPressEvent(QKeyEvent*) override;
  void keyReleaseEvent(QKeyEvent*) override;
  bool RepaintOnHover() const override { return frameFlat_; }

 private:
  void RunClick();
  void CaptionChanged() override;
  void FocusMoved(QWidget* now);
  void NotifyGroup();
  void GroupButtonPressed(int group, TBvButton* sender);
  bool CanFocus() const { return isEnabled() && isVisible(); }

  TAlignment alignment_ = taCenter;
  bool default_ = false;
  bool cancel_ = false;
  int groupIndex_ = 0;
  bool down_ = false;
  bool allowAllUp_ = false;
  bool frameFlat_ = false;
  bool showDownPattern_ = true;
  bool showFocusRect_ = true;
  bool activeDefault_ = false;
  bool clicking_ = false;
  bool spacePending_ = false;
  int groupState_ = 0;
  QMetaObject::Connection focusLink_;
  QShortcut* accelerator_ = nullptr;
};

class TBvToolbarButton;

// A tool-bar button's tie to its action.  Checked counts as linked only while
// the action's Checked equals the button's Down; a linked Checked passes its
// new value on to Down.
class TBvToolbarButtonActionLink : public TActionLink {
 public:
  explicit TBvToolbarButtonActionLink(TBvToolbarButton* client) : client_(client) {}
  bool IsCheckedLinked() const;
  void SetChecked(bool checked) override;
  void Changed() override;

 private:
  TBvToolbarButton* client_;
};

// A flat glyph button for tool bars.  The glyph holds NumGlyphs images side
// by side: up, disabled, down, stuck down.
class TBvToolbarButton : public TBvCustomButton {
 public:
  explicit TBvToolbarButton(QWidget* parent);

  const QImage& Glyph() const { return glyph_; }
  void SetGlyph(const QImage& g);
  int NumGlyphs() const { return numGlyphs_; }
  void SetNumGlyphs(int n);
  const QImage& HotGlyph() const { return hotGlyph_; }
  void SetHotGlyph(const QImage& g);
  int HotNumGlyphs() const { return hotNumGlyphs_; }
  void SetHotNumGlyphs(int n);
  bool UseHotGlyph() const { return useHotGlyph_; }
  void SetUseHotGlyph(bool u) { useHotGlyph_ = u; }
  bool ShowCaption() const { return showCaption_; }
  void SetShowCaption(bool s);
  // Keeps the button's own caption when an action is linked or changes.
  bool IgnoreActionCaption = false;
  // While the caption is hidden a written caption is kept for when it shows.
  void SetCaption(const std::string& c);
  // The linked action (not owned): its caption, hint, enabled and visible
  // state, its picture as the glyph and its Checked as Down.  A click runs
  // the action unless OnClick is set.
  TAction* Action() const { return actionLink_ ? actionLink_->Action() : nullptr; }
  void SetAction(TAction* a);
  // The glyph made from picture INDEX of IMAGES: the picture on a bitmap of
  // the list's size filled with the transparent magenta.
  static QImage ActionGlyph(const TImageList& images, int index);
  bool Flat() const { return flat_; }
  void SetFlat(bool f);
  // Buttons of one group on a parent: one is down at a time (none with
  // AllowAllUp).
  int GroupIndex = 0;
  bool AllowAllUp = false;
  bool Down() const { return down_; }
  void SetDown(bool d);
  // The glyph above the caption instead of left of it.
  bool GlyphAbove() const { return glyphAbove_; }
  void SetGlyphAbove(bool above);
  // The caption kept while ShowCaption is False (stored as "SaveCaption").
  const std::string& SaveCaption() const { return savedCaption_; }

  void Click();

 protected:
  void ClickAction() override { Click(); }
  void Paint(TCanvas& canvas) override;
  void mousePressEvent(QMouseEvent*) override;
  void enterEvent(QEnterEvent*) override;
  void leaveEvent(QEvent*) override;
  bool RepaintOnHover() const override { return true; }

 private:
  friend class TBvToolbarButtonActionLink;
  void CaptionChanged() override;
  // Takes the action's properties over; with checkDefaults only those still
  // at their defaults.
  void ActionChange(bool checkDefaults);

  std::unique_ptr<TBvToolbarButtonActionLink> actionLink_;
  QImage glyph_;
  int numGlyphs_ = 1;
  QImage hotGlyph_;
  int hotNumGlyphs_ = 1;
  bool useHotGlyph_ = false;
  bool showCaption_ = true;
  bool flat_ = true;
  bool down_ = false;
  std::string savedCaption_;
  QImage savedGlyph_;
  int savedNumGlyphs_ = 0;
  bool hotPending_ = false;
  bool glyphAbove_ = false;
  QShortcut* accelerator_ = nullptr;
};

}  // namespace qx
