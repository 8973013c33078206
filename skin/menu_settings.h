#pragma once
// The settings of the owner-drawn menus: the banner band of a popup
// (ToxBanner), its background (ToxMenuBack), the record each menu owns
// (ToxMenuData), and the menu item whose font, 3-D effect and sub-menu
// banner, background and colour flow down the item tree (ToxMenuItem):
// an item takes its parent's setting while its Parent... flag is set, and
// keeps its own once it is given one.

#include <QImage>
#include <QPointer>
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/font.h"
#include "platform/ui/menus.h"
#include "skin/skin_toolkit.h"

namespace qx::skin {

enum ToxmStyle { oxmNormal, oxmWin95, oxmWin97 };

// ToxmOptions: a set of these bits.
enum ToxmOption : unsigned {
  oxmCustomFont = 1,          // the menu's or item's font, not the system menu font
  oxmBanner = 2,              // draw the banner
  oxmBackground = 4,          // paint the background settings, not the plain menu colour
  oxmMultiLine = 8,           // "||" in a caption breaks the line
  oxmUseTagAsImageIndex = 16  // the glyph index is the item's Tag
};
using ToxmOptions = unsigned;

enum ToxmBackStyle { oxmSolid, oxmPictureClip, oxmPictureStretch, oxmPicturePattern, oxmHorzGradient, oxmVertGradient };
enum ToxmSelectionStyle { oxmNormSel, oxmNoSel, oxmRaisedSel, oxmInsetSel };

// What changed, passed down the item tree.
enum TMenuChangeKind { mckAll, mckFonts, mck3D, mckBanner, mckBackground, mckColor };

// The shared background painter's style for a menu background style.
ToxBackgroundStyle PainterStyleOf(ToxmBackStyle style);

// The band drawn across the top or down the left side of each popup.
class ToxBanner {
 public:
  ToxBanner();
  std::function<void()> OnChange;

  const TFont& Font() const { return font_; }
  void SetFont(const TFont& f);
  ToxmBackStyle Style() const { return style_; }
  void SetStyle(ToxmBackStyle s);
  const QImage& Picture() const { return picture_; }
  void SetPicture(const QImage& p);
  TColor Color() const { return color_; }
  void SetColor(TColor c);
  TColor Gradient() const { return gradient_.StartColor(); }
  void SetGradient(TColor c);
  T3DEffect Font3D() const { return font3D_; }
  void SetFont3D(T3DEffect e);
  int Width() const { return width_; }
  void SetWidth(int w);  // 0..65535
  bool Vertical() const { return vertical_; }
  void SetVertical(bool v);
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& c);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool e);
  // Stored only: the band keeps its Width.
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool a) { autoSize_ = a; }

  TGradient& GradientPainter() { return gradient_; }
  void Assign(const ToxBanner& other);

 private:
  void Changed() {
    if (OnChange) OnChange();
  }
  TFont font_;
  ToxmBackStyle style_ = oxmSolid;
  QImage picture_;
  TColor color_ = clGray;
  TGradient gradient_;
  T3DEffect font3D_ = ox3Normal;
  int width_ = 17;
  bool vertical_ = false;
  std::string caption_;
  bool enabled_ = true;
  bool autoSize_ = true;
};

// The background of a popup.
class ToxMenuBack {
 public:
  std::function<void()> OnChange;

  ToxmBackStyle Style() const { return style_; }
  void SetStyle(ToxmBackStyle s);
  const QImage& Picture() const { return picture_; }
  void SetPicture(const QImage& p);
  TColor Gradient() const { return gradient_.StartColor(); }
  void SetGradient(TColor c);
  TGradient& GradientPainter() { return gradient_; }
  void Assign(const ToxMenuBack& other);

 private:
  void Changed() {
    if (OnChange) OnChange();
  }
  ToxmBackStyle style_ = oxmSolid;
  QImage picture_;
  TGradient gradient_;
};

// Everything an ox menu is drawn with; each menu owns one.
class ToxMenuData {
 public:
  explicit ToxMenuData(TMenu* menu) : Menu(menu) {}

  TMenu* Menu;
  // The popup last measured or drawn, set before each call.
  TMenuItem* CurrentItem = nullptr;
  // The settings changed since the menu was last opened.  Marking it stale
  // makes the next paint of any popup fill the banner and background again.
  bool CacheStale() const { return cacheStale_; }
  void SetCacheStale(bool stale);

  std::string Caption;
  T3DEffect Font3D = ox3Normal;
  TFont Font;
  ToxmStyle Style = oxmWin95;
  ToxmOptions Options = oxmMultiLine;
  TColor Color = clMenu;
  ToxBanner Banner;
  ToxMenuBack Background;
  ToxmSelectionStyle SelectionStyle = oxmNormSel;
  // Items with their own draw handler are drawn by it (no item here has one).
  bool OwnerDraw = false;

  bool Has(ToxmOption o) const { return (Options & o) != 0; }

 private:
  bool cacheStale_ = true;
};

// The settings record of the ox menu an item belongs to, or nullptr.
ToxMenuData* MenuDataOf(const TMenuItem& item);

// An item's caption as lines ("||" breaks).
class TMenuStrings : public TCaptionStrings {
 public:
  explicit TMenuStrings(TMenuItem* item)
      : TCaptionStrings([item] { return item->Caption(); }, [item](const std::string& t) { item->SetCaption(t); }) {}
};

class ToxMenuItem : public TMenuItem {
 public:
  explicit ToxMenuItem(const std::string& caption = {});
  ~ToxMenuItem() override;

  T3DEffect Font3D() const { return font3D_; }
  void SetFont3D(T3DEffect e);
  T3DEffect SubMenuFont3D() const { return subFont3D_; }
  void SetSubMenuFont3D(T3DEffect e);
  const TFont& Font() const { return font_; }
  void SetFont(const TFont& f);
  const TFont& SubMenuFont() const { return subFont_; }
  void SetSubMenuFont(const TFont& f);
  TColor SubMenuColor() const { return subColor_; }
  void SetSubMenuColor(TColor c);
  // Edited through their own setters; an edit makes them the item's own.
  ToxBanner& SubMenuBanner() { return subBanner_; }
  ToxMenuBack& SubMenuBackground() { return subBackground_; }

  bool ParentFont() const { return parentFont_; }
  void SetParentFont(bool on);
  bool ParentFont3D() const { return parentFont3D_; }
  void SetParentFont3D(bool on);
  bool ParentSubMenuFont() const { return parentSubFont_; }
  void SetParentSubMenuFont(bool on);
  bool ParentSubMenuFont3D() const { return parentSubFont3D_; }
  void SetParentSubMenuFont3D(bool on);
  bool ParentSubMenuColor() const { return parentSubColor_; }
  void SetParentSubMenuColor(bool on);
  bool ParentSubMenuBanner() const { return parentSubBanner_; }
  void SetParentSubMenuBanner(bool on);
  bool ParentSubMenuBackground() const { return parentSubBackground_; }
  void SetParentSubMenuBackground(bool on);

  // The caption as lines.
  TCaptionStrings& Lines() { return lines_; }

  // Takes again, from the parent item or the menu, each setting of the kind
  // whose Parent... flag is set; then tells the children.
  void InheritFromParent(TMenuChangeKind kind);
  void NotifyChildren(TMenuChangeKind kind);

 private:
  // A setting the item took as its own: its flag goes, and the children
  // hear of a sub-menu setting.
  void OwnChange(bool& flag, TMenuChangeKind childKind);
  void ItemChanged();
  TFont ParentSubFont() const;
  T3DEffect ParentSubFont3D() const;
  TColor ParentSubColor() const;
  const ToxBanner* ParentSubBanner() const;
  const ToxMenuBack* ParentSubBackground() const;

  bool parentFont_ = true, parentFont3D_ = true, parentSubFont_ = true, parentSubFont3D_ = true;
  bool parentSubColor_ = true, parentSubBanner_ = true, parentSubBackground_ = true;
  ToxBanner subBanner_;
  ToxMenuBack subBackground_;
  T3DEffect font3D_ = ox3Normal;
  T3DEffect subFont3D_ = ox3Normal;
  TFont font_;
  TFont subFont_;
  TColor subColor_ = clMenu;
  TMenuStrings lines_;
  bool inheriting_ = false;
};

// Makes a ToxMenuItem added under Parent take everything from it.
void AttachItem(TMenuItem* parent, TMenuItem* child);

// The settings that draw an item: its own font and effect when it is a
// ToxMenuItem, else the menu's; the parent item's sub-menu banner,
// background and colour when the parent is a ToxMenuItem, else the menu's.
const TFont& ItemFont(const ToxMenuData& data, const TMenuItem& item);
T3DEffect ItemFont3D(const ToxMenuData& data, const TMenuItem& item);
// The same for the popup that shows Parent's children.
ToxBanner& PopupBanner(ToxMenuData& data, TMenuItem& parent);
ToxMenuBack& PopupBackground(ToxMenuData& data, TMenuItem& parent);
TColor PopupColor(const ToxMenuData& data, const TMenuItem& parent);

}  // namespace qx::skin
