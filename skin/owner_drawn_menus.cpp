/*
 * Gives main and popup menus a skinned look by hooking into the platform's measuring and painting
 * of popups. A setter stores its value in the menu's ToxMenuData; most then mark the cached data
 * stale or pass the change to the top-level items. When a popup is measured or drawn, the hooks
 * ask DataFor for the settings to use, and a null answer leaves that popup alone. Main menus on
 * one form share a counted TMenuFormSubclass, while popup menus share the single TPopupList. Popup
 * menus put off rebuilding until Prepare runs just before they open; main menus rebuild at once.
 */
#include "skin/owner_drawn_menus.h"

#include <algorithm>

#include "platform/ui/form.h"
#include "skin/button_menu_list.h"
#include "skin/menu_layout.h"

namespace qx::skin {

namespace {
// Null until a form gets its first ox main menu, so readers test it before walking the list.
std::vector<TMenuFormSubclass*>* g_formSubclasses = nullptr;
}  // namespace

// TMenu and ToxMenuSettings are unrelated bases, so this casts across the complete object. A plain
// menu, or an item that has no menu, gives nullptr.
ToxMenuData* MenuDataOf(const TMenuItem& item) {
  TMenu* menu = item.Menu();
  auto* settings = dynamic_cast<ToxMenuSettings*>(menu);
  return settings ? &settings->Data() : nullptr;
}

// ---- settings -----------------------------------------------------------------

ToxMenuSettings::ToxMenuSettings(TMenu* menu) : menu_(menu), data_(std::make_unique<ToxMenuData>(menu)) {
  data_->Banner.OnChange = [this] { BannerChanged(); };
  data_->Background.OnChange = [this] { BackgroundChanged(); };
  // Captures only the root item, so unlike the two handlers above it holds no pointer to this
  // object.
  menu->Items()->OnItemAdded = [root = menu->Items()](TMenuItem* child) { AttachItem(root, child); };
}

ToxMenuSettings::~ToxMenuSettings() {
  // The derived menu is already destroyed here, so a late change notice would end in the pure
  // virtual SettingsChanged. The handlers are cut before data_ goes.
  data_->Banner.OnChange = nullptr;
  data_->Background.OnChange = nullptr;
}

void ToxMenuSettings::SetOptions(ToxmOptions options) {
  if (options == data_->Options) return;
  data_->Options = options;
  SettingsChanged();
}

void ToxMenuSettings::SetFont(const TFont& font) {
  // No equality test here, so setting the same font again still counts as a change.
  data_->Font = font;
  FontChanged();
}

void ToxMenuSettings::SetColor(TColor color) {
  if (color == data_->Color) return;
  data_->Color = color;
  // The items take over the colour first, because a main menu rebuilds inside SettingsChanged.
  NotifyItems(mckColor);
  SettingsChanged();
}

void ToxMenuSettings::SetFont3D(T3DEffect effect) {
  if (effect == data_->Font3D) return;
  data_->Font3D = effect;
  NotifyItems(mck3D);
}

void ToxMenuSettings::NotifyItems(TMenuChangeKind kind) {
  TMenuItem* root = menu_->Items();
  for (int i = 0; i < root->Count(); ++i)
    if (auto* item = dynamic_cast<ToxMenuItem*>(root->Item(i))) item->InheritFromParent(kind);
}

void ToxMenuSettings::BannerChanged() {
  NotifyItems(mckBanner);
  SettingsChanged();
}

void ToxMenuSettings::BackgroundChanged() {
  NotifyItems(mckBackground);
  SettingsChanged();
}

// ---- main menu -------------------------------------------------------------------

ToxMenu::ToxMenu(QObject* owner) : TMainMenu(owner), ToxMenuSettings(this) {
  // Qualified because the unqualified name is the published switch, which only sets a flag in the
  // data.
  TMenu::SetOwnerDraw(true);
  auto* form = dynamic_cast<TForm*>(owner);
  if (!form) return;
  if (g_formSubclasses)
    for (TMenuFormSubclass* s : *g_formSubclasses)
      if (s->Control() == form) subclass_ = s;
  if (!subclass_) {
    // First ox main menu on this form; later ones find this subclass in the list and share it.
    subclass_ = new TMenuFormSubclass;
    AddToSharedList(g_formSubclasses, subclass_);
    subclass_->SetControl(form);
    subclass_->SetEnabled(true);
  }
  ++subclass_->RefCount;
  subclass_->menus_.push_back(this);
  SetHooks(subclass_);
}

ToxMenu::~ToxMenu() {
  // Unhooks first, since the subclass that serves as the hooks may be deleted below.
  SetHooks(nullptr);
  if (!subclass_) return;
  auto& menus = subclass_->menus_;
  menus.erase(std::remove(menus.begin(), menus.end(), this), menus.end());
  // With two menus on a form the count is 2: the first to go leaves 1 and the subclass stays, the
  // second brings it to 0 and deletes it. This menu has left menus_ by then, so the subclass
  // destructor does not touch it.
  if (--subclass_->RefCount <= 0) {
    RemoveFromSharedList(g_formSubclasses, subclass_);
    delete subclass_;
  }
  subclass_ = nullptr;
}

void ToxMenu::SetStyle(ToxmStyle style) {
  if (style == Data().Style) return;
  Data().Style = style;
  SettingsChanged();
}

void ToxMenu::SettingsChanged() {
  Data().SetCacheStale(true);
  // The platform switch follows the style before Rebuild, so the rebuilt menu is already in the
  // right drawing mode.
  TMenu::SetOwnerDraw(Data().Style != oxmNormal);
  Rebuild();
  if (Bar()) Bar()->update();
}

void ToxMenu::FontChanged() { SettingsChanged(); }

const std::vector<TMenuFormSubclass*>* FormSubclasses() { return g_formSubclasses; }

// ---- popup menu ---------------------------------------------------------------------

ToxPopupMenu::ToxPopupMenu(QObject* owner) : TPopupMenu(owner), ToxMenuSettings(this) {
  TMenu::SetOwnerDraw(Data().Style != oxmNormal);
  PopupList().AddPopup(this);
  SetHooks(&PopupList());
}

ToxPopupMenu::~ToxPopupMenu() {
  SetHooks(nullptr);
  PopupList().RemovePopup(this);
}

void ToxPopupMenu::SetStyle(ToxmStyle style) {
  if (style == Data().Style) return;
  Data().Style = style;
  TMenu::SetOwnerDraw(style != oxmNormal);
  SettingsChanged();
}

// Only marks the cache; the rebuild waits for Prepare, so several changes in a row cost one
// rebuild.
void ToxPopupMenu::SettingsChanged() { Data().SetCacheStale(true); }

void ToxPopupMenu::FontChanged() {
  NotifyItems(mckFonts);
  SettingsChanged();
}

void ToxPopupMenu::Prepare() {
  // The items are measured again for this showing, and the caches may be
  // kept from here on.
  Rebuild();
  Data().SetCacheStale(false);
}

void ToxPopupMenu::Popup(int x, int y) {
  Prepare();
  TPopupMenu::Popup(x, y);
}

QAction* ToxPopupMenu::DropDown(QPoint at) {
  Prepare();
  return DropDownMenu(Menu(), at);
}

ToxPopupMenu* ToxPopupMenu::OfMenu(const QMenu* menu) {
  // Without this test, null would match a listed popup whose own Menu() is null.
  if (!menu) return nullptr;
  TPopupList& list = PopupList();
  for (int i = 0; i < list.Count(); ++i)
    if (list.Popup(i)->Menu() == menu) return list.Popup(i);
  return nullptr;
}

// ---- hooks -------------------------------------------------------------------------

void TOxMenuHooks::MeasureItem(TMenuItem& item, int& width, int& height) {
  TMenuItem* parent = item.Parent();
  ToxMenuData* data = parent ? DataFor(*parent) : nullptr;
  // Leaves width and height as the caller passed them.
  if (!data) return;
  // Measuring has no paint target of its own, so a one-pixel image stands in to give the canvas
  // something to work on.
  TCanvas canvas(&scratch_);
  TCanvasMenuPainter painter(canvas);
  // With the owner-draw switch, an item with a measuring of its own does it.
  const TMenuItemSize size = data->OwnerDraw && item.OnMeasureItem ? MeasureByItem(*data, item, canvas)
                                                                   : MeasureMenuItem(*data, item, painter);
  width = size.Width;
  height = size.Height;
}

void TOxMenuHooks::PaintPopup(TMenuItem& parent, TCanvas& canvas, const TRect& extent) {
  if (ToxMenuData* data = DataFor(parent)) {
    TCanvasMenuPainter painter(canvas);
    PaintMenuPopup(*data, parent, painter, extent);
  }
}

void TOxMenuHooks::DrawItem(TMenuItem& item, TCanvas& canvas, const TRect& extent, const TRect& rect, bool selected) {
  TMenuItem* parent = item.Parent();
  ToxMenuData* data = parent ? DataFor(*parent) : nullptr;
  if (!data) return;
  // Both the switch and a handler are needed; the item's own drawing then replaces the skinned
  // drawing entirely.
  if (data->OwnerDraw && item.OnDrawItem) {
    DrawByItem(*data, item, canvas, rect, selected);
    return;
  }
  TCanvasMenuPainter painter(canvas);
  DrawMenuItem(*data, item, painter, extent, rect, selected);
}

void TOxMenuHooks::PopupOpening(TMenuItem& parent) {
  if (ToxMenuData* data = DataFor(parent)) data->SetCacheStale(false);
}

// ---- form subclass -------------------------------------------------------------------

TMenuFormSubclass::TMenuFormSubclass() = default;

TMenuFormSubclass::~TMenuFormSubclass() {
  for (ToxMenu* m : menus_) m->SetHooks(nullptr);
}

// Answers the first match in order of creation. The test is isHidden and not isVisible, so a bar
// on a form that is not shown yet still counts.
ToxMenu* TMenuFormSubclass::FormOxMenu() const {
  const QWidget* form = Control();
  if (!form) return nullptr;
  for (ToxMenu* m : menus_)
    if (m->Bar() && m->Bar()->parentWidget() == form && !m->Bar()->isHidden() && m->Style() != oxmNormal) return m;
  return nullptr;
}

ToxMenuData* TMenuFormSubclass::DataFor(TMenuItem& parent) {
  ToxMenu* menu = FormOxMenu();
  // A popup of another main menu on the same form gets nullptr, even though that menu shares this
  // subclass.
  if (!menu || parent.Menu() != menu) return nullptr;
  return &menu->Data();
}

TMenuCharAnswer TMenuFormSubclass::MenuChar(TMenuItem& parent, char ch, int highlighted) {
  if (!DataFor(parent)) return {};
  std::vector<TMenuCharItem> items;
  // Positions count visible items only, so highlighted and the answered index must both be read in
  // that numbering.
  const auto visible = parent.VisibleItems();
  for (int i = 0; i < static_cast<int>(visible.size()); ++i) {
    const TMenuItem* item = visible[static_cast<std::size_t>(i)];
    items.push_back(TMenuCharItem{item->Caption(), item->Enabled(), i == highlighted});
  }
  const TMenuCharResult r = HandleMenuChar(items, ch);
  // The cast relies on both command enumerations keeping the same values.
  return TMenuCharAnswer{static_cast<TMenuCharCommand>(r.Command), r.Index};
}

void TMenuFormSubclass::Rehook() {
  ToxBaseSubClass::Rehook();
  if (ToxMenu* m = FormOxMenu(); m && m->Bar()) m->Bar()->update();
}

// ---- popup list ------------------------------------------------------------------------

void TPopupList::AddPopup(ToxPopupMenu* menu) { popups_.push_back(menu); }

void TPopupList::RemovePopup(ToxPopupMenu* menu) {
  popups_.erase(std::remove(popups_.begin(), popups_.end(), menu), popups_.end());
}

ToxMenuData* TPopupList::DataFor(TMenuItem& parent) {
  TMenu* menu = parent.Menu();
  for (ToxPopupMenu* p : popups_)
    if (p == menu) return &p->Data();
  return nullptr;
}

TPopupList& PopupList() {
  // Built on first call, so a popup menu can register itself whenever it is constructed.
  static TPopupList list;
  return list;
}

}  // namespace qx::skin
