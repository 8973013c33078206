#pragma once
// The owner-drawn main menu (ToxMenu) and popup menu (ToxPopupMenu): drop-in
// menus whose popups are drawn in the skinned look from the settings each
// owns.  A form's ox main menus share one TMenuFormSubclass (counted), which
// draws the popups of the form's current menu and answers typed characters
// in them; all ox popup menus share the module's TPopupList.  The menu
// bar's own items keep the default drawing.

#include <QPoint>
#include <memory>
#include <vector>

#include "platform/ui/menus.h"
#include "skin/menu_drawing.h"
#include "skin/menu_settings.h"
#include "skin/skin_toolkit.h"

namespace qx::skin {

// What ToxMenu and ToxPopupMenu publish: views on their ToxMenuData.
class ToxMenuSettings {
 public:
  explicit ToxMenuSettings(TMenu* menu);
  virtual ~ToxMenuSettings();
  ToxMenuSettings(const ToxMenuSettings&) = delete;
  ToxMenuSettings& operator=(const ToxMenuSettings&) = delete;

  ToxMenuData& Data() { return *data_; }
  const ToxMenuData& Data() const { return *data_; }

  ToxmStyle Style() const { return data_->Style; }
  virtual void SetStyle(ToxmStyle style) = 0;
  ToxmOptions Options() const { return data_->Options; }
  void SetOptions(ToxmOptions options);
  const TFont& Font() const { return data_->Font; }
  void SetFont(const TFont& font);
  TColor Color() const { return data_->Color; }
  void SetColor(TColor color);
  // Edited through their own setters.
  ToxBanner& Banner() { return data_->Banner; }
  ToxMenuBack& Background() { return data_->Background; }
  const std::string& Caption() const { return data_->Caption; }
  void SetCaption(const std::string& caption) { data_->Caption = caption; }
  T3DEffect Font3D() const { return data_->Font3D; }
  void SetFont3D(T3DEffect effect);
  ToxmSelectionStyle SelectionStyle() const { return data_->SelectionStyle; }
  void SetSelectionStyle(ToxmSelectionStyle s) { data_->SelectionStyle = s; }
  bool OwnerDraw() const { return data_->OwnerDraw; }
  void SetOwnerDraw(bool on) { data_->OwnerDraw = on; }
  const TImageList* ImageList() const { return menu_->Images(); }
  void SetImageList(const TImageList* images) { menu_->SetImages(images); }

  // Passes a change to every ToxMenuItem among the top-level items.
  void NotifyItems(TMenuChangeKind kind);
  virtual void SettingsChanged() = 0;

 protected:
  virtual void FontChanged() = 0;
  void BannerChanged();
  void BackgroundChanged();
  TMenu* menu_;

 private:
  std::unique_ptr<ToxMenuData> data_;
};

class TMenuFormSubclass;

class ToxMenu : public TMainMenu, public ToxMenuSettings {
 public:
  // A menu owned by a form is drawn through the form's shared subclass; one
  // with any other owner is never drawn by the ox code.
  explicit ToxMenu(QObject* owner = nullptr);
  ~ToxMenu() override;
  // The published switch, not the platform's owner-draw switch.
  using ToxMenuSettings::OwnerDraw;
  using ToxMenuSettings::SetOwnerDraw;

  void SetStyle(ToxmStyle style) override;
  void SettingsChanged() override;
  TMenuFormSubclass* FormSubclass() const { return subclass_; }

 protected:
  void FontChanged() override;

 private:
  TMenuFormSubclass* subclass_ = nullptr;
};

class ToxPopupMenu : public TPopupMenu, public ToxMenuSettings {
 public:
  explicit ToxPopupMenu(QObject* owner = nullptr);
  ~ToxPopupMenu() override;
  using ToxMenuSettings::OwnerDraw;
  using ToxMenuSettings::SetOwnerDraw;

  void SetStyle(ToxmStyle style) override;
  void SettingsChanged() override;
  // Opens the menu with its top left corner at the screen point, taken as
  // given.
  void Popup(int x, int y) override;
  // A skinned button's drop-down: opens the menu at the point until it
  // closes and runs the chosen item; answers it, or nullptr.
  QAction* DropDown(QPoint at);
  // The ox popup menu whose window is Menu, or nullptr.
  static ToxPopupMenu* OfMenu(const QMenu* menu);

 protected:
  void FontChanged() override;

 private:
  void Prepare();
};

// Measuring and drawing for the menus that choose a record per popup.
class TOxMenuHooks : public TMenuHooks {
 public:
  // The settings that draw Parent's popup, or nullptr (default drawing).
  virtual ToxMenuData* DataFor(TMenuItem& parent) = 0;

  bool DrawsPopup(TMenuItem& parent) override { return DataFor(parent) != nullptr; }
  void MeasureItem(TMenuItem& item, int& width, int& height) override;
  void PaintPopup(TMenuItem& parent, TCanvas& canvas, const TRect& extent) override;
  void DrawItem(TMenuItem& item, TCanvas& canvas, const TRect& extent, const TRect& rect, bool selected) override;
  void PopupOpening(TMenuItem& parent) override;

 private:
  QImage scratch_{1, 1, QImage::Format_RGB32};
};

// Hooked into a form with ox main menus; counts the menus that use it.
class TMenuFormSubclass : public ToxBaseSubClass, public TOxMenuHooks {
 public:
  TMenuFormSubclass();
  ~TMenuFormSubclass() override;
  int RefCount = 0;
  // The form's current menu when it is an ox menu that is not oxmNormal.
  ToxMenu* FormOxMenu() const;
  ToxMenuData* DataFor(TMenuItem& parent) override;
  // Accelerators and first letters, since the default cannot see them.
  TMenuCharAnswer MenuChar(TMenuItem& parent, char ch, int highlighted) override;
  void Rehook() override;

 private:
  friend class ToxMenu;
  std::vector<ToxMenu*> menus_;
};

// The subclasses of the forms that have ox main menus (none: nullptr).
const std::vector<TMenuFormSubclass*>* FormSubclasses();

// The hooks of all ox popup menus.
class TPopupList : public TOxMenuHooks {
 public:
  void AddPopup(ToxPopupMenu* menu);
  void RemovePopup(ToxPopupMenu* menu);
  int Count() const { return static_cast<int>(popups_.size()); }
  ToxPopupMenu* Popup(int i) const { return popups_[static_cast<std::size_t>(i)]; }
  ToxMenuData* DataFor(TMenuItem& parent) override;

 private:
  std::vector<ToxPopupMenu*> popups_;
};
TPopupList& PopupList();

}  // namespace qx::skin
