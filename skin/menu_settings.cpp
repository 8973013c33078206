/*
 * Stores the menu settings and carries their changes down the item tree. A setter that changes a
 * sub-menu setting clears the matching parent flag and has the child items pull the new value,
 * each passing it on to its own children. While an item pulls, inheriting_ tells its setters and
 * banner callbacks that the value is not its own, so the flags survive. Item changes end in
 * ItemChanged, which marks the menu's record stale so that the cached pictures are painted again.
 */
#include "skin/menu_settings.h"

#include "skin/menu_drawing.h"

namespace qx::skin {

ToxBackgroundStyle PainterStyleOf(ToxmBackStyle style) {
  switch (style) {
    case oxmSolid: return oxbSolid;
    case oxmPictureClip: return oxbPictureClip;
    case oxmPictureStretch: return oxbPictureStretch;
    case oxmPicturePattern: return oxbPicturePattern;
    case oxmHorzGradient: return oxbGradient;
    case oxmVertGradient: return oxbVertGradient;
  }
  // Reached only by a value outside the enum, which is then painted solid.
  return oxbSolid;
}

// ---- banner -----------------------------------------------------------------

ToxBanner::ToxBanner() {
  font_.Name = "Arial";
  font_.SetSize(8);
  font_.Color = clWhite;
}

void ToxBanner::SetFont(const TFont& f) {
  if (f == font_) return;
  font_ = f;
  Changed();
}

void ToxBanner::SetStyle(ToxmBackStyle s) {
  if (s == style_) return;
  style_ = s;
  Changed();
}

void ToxBanner::SetPicture(const QImage& p) {
  // Pictures are not compared here, so setting an equal one still reports a change; Assign makes
  // the comparison itself.
  picture_ = p;
  Changed();
}

void ToxBanner::SetColor(TColor c) {
  if (c == color_) return;
  color_ = c;
  Changed();
}

void ToxBanner::SetGradient(TColor c) {
  if (c == gradient_.StartColor()) return;
  gradient_.SetStartColor(c);
  Changed();
}

void ToxBanner::SetFont3D(T3DEffect e) {
  if (e == font3D_) return;
  font3D_ = e;
  Changed();
}

void ToxBanner::SetWidth(int w) {
  // Clamped before the comparison, so 70000 on a banner already 65535 wide counts as no change.
  w = ClampInt(w, 0, 65535);
  if (w == width_) return;
  width_ = w;
  Changed();
}

void ToxBanner::SetVertical(bool v) {
  if (v == vertical_) return;
  vertical_ = v;
  Changed();
}

void ToxBanner::SetCaption(const std::string& c) {
  if (c == caption_) return;
  caption_ = c;
  Changed();
}

void ToxBanner::SetEnabled(bool e) {
  if (e == enabled_) return;
  enabled_ = e;
  Changed();
}

// Copies through the setters, so OnChange fires once for each setting that differs and not at all
// for an equal banner. OnChange itself is not copied: it stays bound to this banner's owner.
void ToxBanner::Assign(const ToxBanner& other) {
  if (&other == this) return;
  SetStyle(other.style_);
  if (picture_ != other.picture_) SetPicture(other.picture_);
  SetFont(other.font_);
  SetColor(other.color_);
  SetGradient(other.Gradient());
  SetFont3D(other.font3D_);
  SetWidth(other.width_);
  SetVertical(other.vertical_);
  SetCaption(other.caption_);
  SetEnabled(other.enabled_);
  SetAutoSize(other.autoSize_);
}

// ---- background -------------------------------------------------------------

void ToxMenuBack::SetStyle(ToxmBackStyle s) {
  if (s == style_) return;
  style_ = s;
  Changed();
}

void ToxMenuBack::SetPicture(const QImage& p) {
  picture_ = p;
  Changed();
}

void ToxMenuBack::SetGradient(TColor c) {
  if (c == gradient_.StartColor()) return;
  gradient_.SetStartColor(c);
  Changed();
}

void ToxMenuBack::Assign(const ToxMenuBack& other) {
  if (&other == this) return;
  SetStyle(other.style_);
  if (picture_ != other.picture_) SetPicture(other.picture_);
  SetGradient(other.Gradient());
}

// ---- menu data --------------------------------------------------------------

void ToxMenuData::SetCacheStale(bool stale) {
  // Every change is forgotten, also one made while the menu was stale
  // already: a popup keeps its identity while its items are changed.
  if (stale) ForgetMenuCaches();
  // Passing false only lowers the flag; the cache pictures keep what they hold.
  cacheStale_ = stale;
}

// ---- items ------------------------------------------------------------------

ToxMenuItem::ToxMenuItem(const std::string& caption) : TMenuItem(caption), lines_(this) {
  OnItemAdded = [this](TMenuItem* child) { AttachItem(this, child); };
  // The banner and background are edited through references, past the item's own setters, so these
  // callbacks are how the item learns of an edit. Assign fires them too while inheriting, hence
  // the test.
  subBanner_.OnChange = [this] {
    if (!inheriting_) OwnChange(parentSubBanner_, mckBanner);
  };
  subBackground_.OnChange = [this] {
    if (!inheriting_) OwnChange(parentSubBackground_, mckBackground);
  };
}

ToxMenuItem::~ToxMenuItem() {
  // The callbacks capture this, so they are cut before the members they would touch are destroyed.
  subBanner_.OnChange = nullptr;
  subBackground_.OnChange = nullptr;
}

void ToxMenuItem::ItemChanged() {
  // The popups show the change the next time they paint.
  if (ToxMenuData* data = MenuDataOf(*this)) data->SetCacheStale(true);
  MenuChanged();
}

// The new value must be stored before this call, because the children read it back from this item.
// The flag is cleared so that the next change from above does not overwrite the value.
void ToxMenuItem::OwnChange(bool& flag, TMenuChangeKind childKind) {
  flag = false;
  NotifyChildren(childKind);
  ItemChanged();
}

void ToxMenuItem::SetFont3D(T3DEffect e) {
  if (e == font3D_) return;
  font3D_ = e;
  // No children are told: they inherit from the sub-menu settings, not from the item's own font or
  // effect.
  if (!inheriting_) parentFont3D_ = false;
  ItemChanged();
}

void ToxMenuItem::SetSubMenuFont3D(T3DEffect e) {
  if (e == subFont3D_) return;
  subFont3D_ = e;
  // While inheriting, the push to the children is left to InheritFromParent, which does it once
  // after all its settings are in.
  if (!inheriting_) OwnChange(parentSubFont3D_, mck3D);
}

void ToxMenuItem::SetFont(const TFont& f) {
  if (f == font_) return;
  font_ = f;
  if (!inheriting_) parentFont_ = false;
  ItemChanged();
}

void ToxMenuItem::SetSubMenuFont(const TFont& f) {
  if (f == subFont_) return;
  subFont_ = f;
  if (!inheriting_) OwnChange(parentSubFont_, mckFonts);
}

void ToxMenuItem::SetSubMenuColor(TColor c) {
  if (c == subColor_) return;
  subColor_ = c;
  if (!inheriting_) OwnChange(parentSubColor_, mckColor);
}

// Switching the flag off keeps the value last inherited; switching it on fetches the parent's
// value at once.
void ToxMenuItem::SetParentFont(bool on) {
  if (on == parentFont_) return;
  parentFont_ = on;
  if (on) InheritFromParent(mckFonts);
}

void ToxMenuItem::SetParentFont3D(bool on) {
  if (on == parentFont3D_) return;
  parentFont3D_ = on;
  if (on) InheritFromParent(mck3D);
}

void ToxMenuItem::SetParentSubMenuFont(bool on) {
  if (on == parentSubFont_) return;
  parentSubFont_ = on;
  if (on) InheritFromParent(mckFonts);
}

void ToxMenuItem::SetParentSubMenuFont3D(bool on) {
  if (on == parentSubFont3D_) return;
  parentSubFont3D_ = on;
  if (on) InheritFromParent(mck3D);
}

void ToxMenuItem::SetParentSubMenuColor(bool on) {
  if (on == parentSubColor_) return;
  parentSubColor_ = on;
  if (on) InheritFromParent(mckColor);
}

void ToxMenuItem::SetParentSubMenuBanner(bool on) {
  if (on == parentSubBanner_) return;
  parentSubBanner_ = on;
  if (on) InheritFromParent(mckBanner);
}

void ToxMenuItem::SetParentSubMenuBackground(bool on) {
  if (on == parentSubBackground_) return;
  parentSubBackground_ = on;
  if (on) InheritFromParent(mckBackground);
}

// The nearest source wins: a ToxMenuItem parent, then the menu's record. With neither, the item's
// own font comes back, so that setting it again would change nothing.
TFont ToxMenuItem::ParentSubFont() const {
  if (const auto* p = dynamic_cast<const ToxMenuItem*>(Parent())) return p->SubMenuFont();
  const ToxMenuData* data = MenuDataOf(*this);
  return data ? data->Font : font_;
}

T3DEffect ToxMenuItem::ParentSubFont3D() const {
  if (const auto* p = dynamic_cast<const ToxMenuItem*>(Parent())) return p->SubMenuFont3D();
  const ToxMenuData* data = MenuDataOf(*this);
  return data ? data->Font3D : font3D_;
}

TColor ToxMenuItem::ParentSubColor() const {
  if (const auto* p = dynamic_cast<const ToxMenuItem*>(Parent())) return p->SubMenuColor();
  const ToxMenuData* data = MenuDataOf(*this);
  return data ? data->Color : subColor_;
}

// Points at the live banner of the parent or menu, or is nullptr when there is neither; the caller
// copies from it.
const ToxBanner* ToxMenuItem::ParentSubBanner() const {
  if (auto* p = dynamic_cast<ToxMenuItem*>(Parent())) return &p->SubMenuBanner();
  const ToxMenuData* data = MenuDataOf(*this);
  return data ? &data->Banner : nullptr;
}

const ToxMenuBack* ToxMenuItem::ParentSubBackground() const {
  if (auto* p = dynamic_cast<ToxMenuItem*>(Parent())) return &p->SubMenuBackground();
  const ToxMenuData* data = MenuDataOf(*this);
  return data ? &data->Background : nullptr;
}

void ToxMenuItem::InheritFromParent(TMenuChangeKind kind) {
  const bool all = kind == mckAll;
  // An item with no parent, or with neither source above it, keeps its values but still passes the
  // change on to its children.
  if (Parent() && (dynamic_cast<ToxMenuItem*>(Parent()) || MenuDataOf(*this))) {
    inheriting_ = true;
    if ((all || kind == mckFonts) && parentFont_) SetFont(ParentSubFont());
    if ((all || kind == mckFonts) && parentSubFont_) SetSubMenuFont(ParentSubFont());
    if ((all || kind == mck3D) && parentFont3D_) SetFont3D(ParentSubFont3D());
    if ((all || kind == mck3D) && parentSubFont3D_) SetSubMenuFont3D(ParentSubFont3D());
    if ((all || kind == mckBanner) && parentSubBanner_)
      if (const ToxBanner* b = ParentSubBanner()) subBanner_.Assign(*b);
    if ((all || kind == mckBackground) && parentSubBackground_)
      if (const ToxMenuBack* b = ParentSubBackground()) subBackground_.Assign(*b);
    if ((all || kind == mckColor) && parentSubColor_) SetSubMenuColor(ParentSubColor());
    // Must be lowered again, or later edits would no longer make a setting the item's own.
    inheriting_ = false;
  }
  // Runs even if nothing was taken here. If A's sub-menu colour turns red, a flagged child B takes
  // red and B's flagged child takes it from B; if B has its own blue, that grandchild gets blue
  // again.
  NotifyChildren(kind);
  ItemChanged();
}

void ToxMenuItem::NotifyChildren(TMenuChangeKind kind) {
  for (int i = 0; i < Count(); ++i)
    if (auto* child = dynamic_cast<ToxMenuItem*>(Item(i))) child->InheritFromParent(kind);
}

// The child looks up its source through its own Parent(), so it must already be linked into the
// tree when this is called.
void AttachItem(TMenuItem*, TMenuItem* child) {
  if (auto* item = dynamic_cast<ToxMenuItem*>(child)) item->InheritFromParent(mckAll);
}

// ---- what draws an item -------------------------------------------------------

const TFont& ItemFont(const ToxMenuData& data, const TMenuItem& item) {
  // The item itself decides here, whereas the popup lookups below go by the parent whose children
  // are shown.
  if (const auto* i = dynamic_cast<const ToxMenuItem*>(&item)) return i->Font();
  return data.Font;
}

T3DEffect ItemFont3D(const ToxMenuData& data, const TMenuItem& item) {
  if (const auto* i = dynamic_cast<const ToxMenuItem*>(&item)) return i->Font3D();
  return data.Font3D;
}

// Returns the live object, so an edit through it fires OnChange, and for a ToxMenuItem parent
// makes the banner that item's own.
ToxBanner& PopupBanner(ToxMenuData& data, TMenuItem& parent) {
  if (auto* p = dynamic_cast<ToxMenuItem*>(&parent)) return p->SubMenuBanner();
  return data.Banner;
}

ToxMenuBack& PopupBackground(ToxMenuData& data, TMenuItem& parent) {
  if (auto* p = dynamic_cast<ToxMenuItem*>(&parent)) return p->SubMenuBackground();
  return data.Background;
}

TColor PopupColor(const ToxMenuData& data, const TMenuItem& parent) {
  // A plain parent has no colour of its own, so its popup takes the menu's at whatever depth it
  // sits.
  if (const auto* p = dynamic_cast<const ToxMenuItem*>(&parent)) return p->SubMenuColor();
  return data.Color;
}

}  // namespace qx::skin
