#pragma once
// Menus: a window's main menu (a menu bar of our own, never the desktop's
// global one) and popup menus, over QMenuBar, QMenu and QAction.  An item
// with the caption "-" is a separator; "&" marks the accelerator letter.
// Short cuts are key names such as "F1", "Del" or "Ctrl+C".
//
// Every popup is a TMenuWindow.  A menu may hand the measuring and drawing
// of its popups' items to hooks (TMenuHooks): the popup then asks the hooks
// for each item's size, paints what lies under all items once per paint,
// and has each item drawn onto an image whose origin is the first item's
// top left corner.  An item with Break starts a new column of its popup.
// The bar's own items keep the default drawing.  A letter
// typed in an open popup may be answered by the hooks; what they leave, and
// a letter in every other menu the program shows (ours or one the system's
// controls make, such as an edit control's), goes by the menus' letter rules
// (platform/core/menu_letters.h): an item's "&" letter, else its first
// letter; one match is chosen, several are highlighted in turn. Moving over an
// item shows its hint as the application's hint; F1 asks the help host for
// the item's help.  The "Window" menu of a main window lists the child
// windows while it is open.

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPoint>
#include <QPointer>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/canvas.h"

namespace qx {

class TMenu;
class TMenuItem;
class TImageList;

// What a typed character does in an open popup.
enum TMenuCharCommand {
  mcDefault = -1,  // the platform's own mnemonic handling
  mcIgnore = 0,    // nothing
  mcClose = 1,     // close the popup
  mcExecute = 2,   // choose the item at Index (a sub-menu opens)
  mcSelect = 3,    // highlight the item at Index
};
struct TMenuCharAnswer {
  TMenuCharCommand Command = mcDefault;
  int Index = 0;  // position among the popup's visible items
};

// Measuring, drawing and keys of an owner-drawn menu's popups.  Parent is
// the item whose children the popup shows (the root item for a popup menu).
class TMenuHooks {
 public:
  virtual ~TMenuHooks() = default;
  // Whether the items of Parent's popup are measured and drawn here.
  virtual bool DrawsPopup(TMenuItem& /*parent*/) { return false; }
  virtual void MeasureItem(TMenuItem& /*item*/, int& /*width*/, int& /*height*/) {}
  // Paints what lies under all items (Extent: the items' area from 0, 0).
  virtual void PaintPopup(TMenuItem& /*parent*/, TCanvas& /*canvas*/, const TRect& /*extent*/) {}
  virtual void DrawItem(TMenuItem& /*item*/, TCanvas& /*canvas*/, const TRect& /*extent*/, const TRect& /*rect*/,
                        bool /*selected*/) {}
  // A character typed while Parent's popup is open; Highlighted is the
  // position of the highlighted item among the visible ones, or -1.
  virtual TMenuCharAnswer MenuChar(TMenuItem& /*parent*/, char /*ch*/, int /*highlighted*/) { return {}; }
  virtual void PopupOpening(TMenuItem& /*parent*/) {}
  virtual void PopupClosed(TMenuItem& /*parent*/) {}
};

// Where F1 in an open popup goes (the application's help).
class TMenuHelpHost {
 public:
  virtual ~TMenuHelpHost() = default;
  // Item is the highlighted item, or the popup's parent item when none is.
  virtual void MenuHelp(TMenuItem& /*item*/) {}
};
void SetMenuHelpHost(TMenuHelpHost* host);
TMenuHelpHost& CurrentMenuHelpHost();

// The font menus set their items in. An owner-drawn popup's canvas starts
// in it, so what hooks draw matches the menu's other items.
TFont MenuFont();

class TMenuItem : public QObject {
 public:
  // A free item; Insert puts it into a menu.
  explicit TMenuItem(const std::string& caption = {});
  ~TMenuItem() override;

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& c);
  TMenuItem* Add(const std::string& caption, std::function<void()> onClick = {}, const std::string& shortCut = {});
  TMenuItem* AddSeparator() { return Add("-"); }
  // Makes Item (a free item, of any item class) the last child; this item
  // owns it from now on.
  void Insert(TMenuItem* item);
  int Count() const { return static_cast<int>(items_.size()); }
  TMenuItem* Item(int i) const { return i >= 0 && i < Count() ? items_[static_cast<size_t>(i)] : nullptr; }
  // The direct child with this caption ("&" ignored), or nullptr.
  TMenuItem* Find(const std::string& caption) const;
  void Clear();
  // The children that show, in order.
  std::vector<TMenuItem*> VisibleItems() const;

  // The item this one is a child of; nullptr for a root and a free item.
  TMenuItem* Parent() const;
  // The menu the item belongs to; nullptr for a free item.
  TMenu* Menu() const;
  // Position among the parent's children; -1 without a parent.
  int MenuIndex() const;
  // A child of a main menu's root: shown in the menu bar.
  bool InMenuBar() const;

  std::string ShortCut() const;
  void SetShortCut(const std::string& keys);
  bool Checked() const;
  void SetChecked(bool c);
  bool Enabled() const;
  void SetEnabled(bool e);
  bool Visible() const;
  void SetVisible(bool v);
  // One of a group of choices (a bullet instead of a check mark).
  bool RadioItem() const { return radio_; }
  void SetRadioItem(bool r);
  // The default item (drawn bold).
  bool Default() const { return default_; }
  void SetDefault(bool d);
  // Starts a new column of the popup (read when the popup opens).
  bool Break = false;
  // The item's text for the status line.
  std::string Hint() const;
  void SetHint(const std::string& hint);
  int Tag = 0;
  int ImageIndex = -1;
  QImage Bitmap;
  int HelpContext = 0;

  std::function<void()> OnClick;
  void Click();  // runs OnClick as the user's choice would
  // The item's own measuring and drawing, for menus whose owner draws them:
  // Width and Height come in with a plain item's size; Canvas draws into
  // the popup's picture, with the font and colours of the item's look.
  std::function<void(TMenuItem*, TCanvas& canvas, int& width, int& height)> OnMeasureItem;
  std::function<void(TMenuItem*, TCanvas& canvas, const TRect& rect, bool selected)> OnDrawItem;
  void MeasureItem(TCanvas& canvas, int& width, int& height);
  void DrawItem(TCanvas& canvas, const TRect& rect, bool selected);
  QAction* Action() const { return action_; }
  QMenu* SubMenu();
  // Called after a child has been inserted.
  std::function<void(TMenuItem*)> OnItemAdded;
  // Asks every open popup of the item's menu to measure and paint again.
  void MenuChanged();

 protected:
  friend class TMenu;
  TMenuItem(QObject* owner, QWidget* container);  // a root

 private:
  std::string caption_;
  QWidget* container_ = nullptr;  // where this item's action sits
  QAction* action_ = nullptr;     // none for a root
  QPointer<QMenu> menu_;          // holds the children's actions
  std::vector<TMenuItem*> items_;
  bool radio_ = false;
  bool default_ = false;
};

// What main and popup menus share: the root item, the images of the items,
// and the owner-draw switch with its hooks.
class TMenu : public QObject {
 public:
  ~TMenu() override;
  TMenuItem* Items() { return root_; }
  const TMenuItem* Items() const { return root_; }
  virtual bool IsMainMenu() const = 0;

  const TImageList* Images() const { return images_; }
  void SetImages(const TImageList* images);
  // The owner-draw switch: with it on and hooks set, the hooks measure and
  // draw the items of the popups they choose.
  bool OwnerDraw() const { return ownerDraw_; }
  void SetOwnerDraw(bool on);
  TMenuHooks* Hooks() const { return hooks_; }
  void SetHooks(TMenuHooks* hooks);
  // Every open popup measures and paints again.
  void Rebuild();

 protected:
  explicit TMenu(QObject* owner);
  // Makes the root item, whose children's actions go into Container.
  void MakeRoot(QWidget* container);

 private:
  TMenuItem* root_ = nullptr;
  const TImageList* images_ = nullptr;
  bool ownerDraw_ = false;
  TMenuHooks* hooks_ = nullptr;
};

class TMenuBar;

class TMainMenu : public TMenu {
 public:
  explicit TMainMenu(QObject* owner = nullptr);
  ~TMainMenu() override;
  bool IsMainMenu() const override { return true; }
  QMenuBar* Bar() const;
  // The item whose popup lists the child windows of the main window.
  TMenuItem* WindowMenu = nullptr;

 private:
  QPointer<TMenuBar> bar_;
};

// The bar of a main menu.  Its items open by the keyboard as by a click: by
// Alt and a letter, or by a letter while the keyboard is on the bar (after
// Alt alone or F10, or Escape out of one of its menus); a letter names the
// items whose "&" letter it is, else those it begins (the menus' letter
// rules, asked of the menu's hooks first).  While the keyboard is on the bar
// it holds the keys, and its highlighted item shows it; whenever it gives
// them up, also to another window, the control that had them before has them
// again. Alt and a letter in a window without a bar of its own (and no modal
// window running) open the main window's menus the same way, and the keys
// stay in that window.
class TMenuBar : public QMenuBar {
 public:
  explicit TMenuBar(TMainMenu& menu);
  // A letter typed at the bar: its item opens (its popup, the first item
  // highlighted) or is highlighted, or the keyboard leaves the bar, as the
  // letter rules say; false when the letter names no item.
  bool MenuLetter(char ch);
  // F10: the keyboard goes to the bar, its first item highlighted; a second
  // F10 takes it back.
  void ToggleKeyboard();
  // The keyboard leaves the bar for the control that had the keys.
  void LeaveKeyboard();
  // Whether the keyboard is on the bar (an item highlighted, no popup open).
  bool KeyboardOnBar() const;
  // The bar of a window's main menu, or nullptr.
  static TMenuBar* OfWindow(const QWidget* window);
  // One of the bar's menus closed.
  void MenuClosed();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override;

 private:
  void EnterKeyboard();
  // The keys back from the bar to the control that had them, or to the
  // window; the widget that has them now.
  QWidget* GiveKeysBack();
  void OpenItem(QAction* action);
  void HighlightItem(QAction* action);
  QPointer<TMainMenu> menu_;
  QPointer<QWidget> userFocus_;  // the control that had the keys before the bar
};

class TPopupMenu : public TMenu {
 public:
  explicit TPopupMenu(QObject* owner = nullptr);
  ~TPopupMenu() override;
  bool IsMainMenu() const override { return false; }
  QMenu* Menu() const { return menu_; }
  // Shows the menu with its top left corner at a screen point, taken as
  // given (screens left of or above the first one have negative points).
  virtual void Popup(int x, int y);
  std::function<void()> OnPopup;

 private:
  QPointer<QMenu> menu_;
};

// The keys that open a window's pop-up menu as the right button does: the
// menu key, and Shift+F10.
bool OpensPopupMenu(int key, Qt::KeyboardModifiers modifiers);

// Shows a popup at a screen point (QMenu::popup).  Tests replace it to see
// the point asked for; nullptr restores the default.  Returns the previous.
using TPopupShower = std::function<void(QMenu* menu, QPoint at)>;
TPopupShower SetPopupShower(TPopupShower shower);
void ShowPopupAt(QMenu* menu, QPoint at);

// A popup of a menu: the children of its parent item.
class TMenuWindow : public QMenu {
 public:
  TMenuWindow(TMenuItem* parentItem, QWidget* parent = nullptr);
  ~TMenuWindow() override;

  // The item whose children this popup shows.
  TMenuItem* ParentItem() const { return parentItem_; }
  // The item of an action of this popup, or nullptr.
  static TMenuItem* ItemOf(const QAction* action);
  // Whether hooks measure and draw this popup's items.
  bool OwnerDrawn() const;
  TMenuHooks* Hooks() const;
  // The items' area within the window (the frame around it).
  static constexpr int kFrameWidth = 2;
  // The width that the menu adds for short cuts (taken back from each
  // item's measured width, so that the measured width is what shows).
  int ShortCutReserve() const;
  // The item being laid out (between initStyleOption and measuring).
  TMenuItem* ItemInLayout() const { return inLayout_; }
  const QAction* ActionInLayout() const { return inLayoutAction_; }
  // A separator of the popup's own that fills a column up before an item
  // that starts a new one, and its height; none lies within the popup.
  static bool IsColumnSpacer(const QAction* action);
  static int ColumnSpacerHeight(const QAction* action);
  // The size of the items' columns with the frame around them.
  QSize sizeHint() const override;
  // The entries the Window menu shows for the child windows while open.
  const std::vector<QPointer<TMenuItem>>& WindowListItems() const { return windowList_; }
  // Lays the items out again and repaints.
  void Relayout();

 protected:
  void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override;
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  friend class TPopupMenu;
  friend class TMenuBar;
  void Opening();
  void Closed();
  void AddWindowList();
  void DropWindowList();
  // Lays the visible items out in columns, a column starting at each item
  // with Break; one column when they cannot be laid out so.
  void LayColumns();
  void DropColumns();
  void Restyle();
  TMenuItem* parentItem_;
  mutable TMenuItem* inLayout_ = nullptr;
  mutable const QAction* inLayoutAction_ = nullptr;
  std::vector<QPointer<QAction>> spacers_;
  std::vector<QPointer<TMenuItem>> windowList_;
  // The highlighted item is one the user moved to (by a key, a letter or
  // the pointer), not the one the menu's opening highlighted.
  bool userHighlight_ = false;
};

}  // namespace qx
