#include "platform/ui/menus.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProxyStyle>
#include <QScreen>
#include <QStyleOptionMenuItem>
#include <QTextEdit>
#include <QTimer>
#include <algorithm>
#include <utility>
#include <vector>

#include "platform/core/menu_letters.h"
#include "platform/ui/application.h"
#include "platform/ui/common_dialogs.h"
#include "platform/ui/exception_barrier.h"
#include "platform/ui/form.h"
#include "platform/ui/qt_text.h"

namespace qx {

namespace {

std::string WithoutAmpersands(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '&') {
      if (i + 1 < s.size() && s[i + 1] == '&') out += '&', ++i;
      continue;
    }
    out += s[i];
  }
  return out;
}

// The width of a popup's check-mark column, and so of the arrow that marks
// an item with a sub-menu.
constexpr int kMenuCheckColumn = 13;

// The arrow the window system draws after the owner at the right end of an
// item that opens a sub-menu.
void DrawSubMenuArrow(QPainter& p, const QRect& item, bool selected) {
  p.setPen(Qt::NoPen);
  p.setBrush(ToQColor(selected ? clHighlightText : clMenuText));
  const int h = 7, w = 4;
  const int x = item.right() + 1 - kMenuCheckColumn + (kMenuCheckColumn - w) / 2;
  const int y = item.top() + (item.height() - h) / 2;
  for (int i = 0; i < w; ++i) p.drawRect(QRect(x + i, y + i, 1, h - 2 * i));
}

// The text and the height property of a column's spacer.
constexpr const char* kColumnSpacerText = "\x01column";
constexpr const char* kColumnSpacerHeight = "qxColumnSpacerHeight";

TMenuHelpHost g_defaultHelpHost;
TMenuHelpHost* g_helpHost = nullptr;
TPopupShower g_shower;

// Asks the popup's hooks for the size of each item and takes the frame and
// margins away, so that the items lie where the hooks expect them.
class TMenuStyle : public QProxyStyle {
 public:
  QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                         const QWidget* widget) const override {
    if (type == CT_MenuItem)
      if (const auto* m = dynamic_cast<const TMenuWindow*>(widget);
          m && TMenuWindow::IsColumnSpacer(m->ActionInLayout()))
        return QSize(1, TMenuWindow::ColumnSpacerHeight(m->ActionInLayout()));
    if (type == CT_MenuItem)
      if (const auto* m = dynamic_cast<const TMenuWindow*>(widget); m && m->OwnerDrawn() && m->ItemInLayout()) {
        int width = 0, height = 0;
        m->Hooks()->MeasureItem(*m->ItemInLayout(), width, height);
        // The window system gives every owner-drawn item room for its
        // check-mark column (the item painters place the short cut by it).
        return QSize(std::max(1, width + kMenuCheckColumn - 1 - m->ShortCutReserve()), std::max(1, height));
      }
    return QProxyStyle::sizeFromContents(type, option, size, widget);
  }
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override {
    // A column's spacer shows as the popup's empty area.
    if (element == CE_MenuItem && dynamic_cast<const TMenuWindow*>(widget))
      if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
          item && item->text == QLatin1String(kColumnSpacerText)) {
        QProxyStyle::drawControl(CE_MenuEmptyArea, option, painter, widget);
        return;
      }
    QProxyStyle::drawControl(element, option, painter, widget);
  }
  int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
    if (const auto* m = dynamic_cast<const TMenuWindow*>(widget); m && m->OwnerDrawn()) {
      switch (metric) {
        case PM_MenuPanelWidth: return TMenuWindow::kFrameWidth;
        case PM_MenuHMargin:
        case PM_MenuVMargin:
        case PM_MenuTearoffHeight:
        case PM_MenuDesktopFrameWidth: return 0;
        default: break;
      }
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
  }
};

// One for all popups, kept until the program ends: a popup may outlive the
// application object's own children.
QStyle* MenuStyle() {
  static QStyle* style = new TMenuStyle;
  return style;
}

// The enabled, visible item of these actions (or of their sub-menus) whose
// short cut the keys are.
QAction* ShortCutAction(const QList<QAction*>& actions, const QKeySequence& keys) {
  for (QAction* a : actions) {
    if (!a->isEnabled() || !a->isVisible() || a->isSeparator()) continue;
    if (QMenu* sub = a->menu()) {
      if (QAction* found = ShortCutAction(sub->actions(), keys)) return found;
      continue;
    }
    if (a->shortcuts().contains(keys)) return a;
  }
  return nullptr;
}

// Whether the widget (or the scroll area it is the viewport of) edits text.
bool EditsText(QWidget* w) {
  for (QWidget* c : {w, w->parentWidget()}) {
    if (!c) continue;
    if (auto* line = qobject_cast<QLineEdit*>(c)) return !line->isReadOnly();
    if (auto* text = qobject_cast<QTextEdit*>(c)) return !text->isReadOnly();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(c)) return !plain->isReadOnly();
    if (qobject_cast<QAbstractSpinBox*>(c)) return true;
    if (auto* combo = qobject_cast<QComboBox*>(c)) return combo->isEditable();
  }
  return false;
}

// The character a key typed in an open menu answers by its letter rules: a
// printable character typed alone or with Shift; 0 for every other key.
char MenuLetterOf(const QKeyEvent& event) {
  const QString text = event.text();
  if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return 0;
  if (text.size() != 1) return 0;
  const char16_t c = text.at(0).unicode();
  if (c <= 32 || c >= 256 || c == 127) return 0;
  const std::string ch = FromQ(text);
  return ch.empty() ? '?' : ch[0];
}

// Carries out a letter's answer in an open menu. Actions are the menu's
// items the answer's index counts. The menu takes the keys it would take
// from the user: Escape closes it, Return chooses (or opens a sub-menu),
// Down moves the highlight, so that a sub-menu is only highlighted.
void DoMenuLetterAnswer(QMenu& menu, TMenuCharCommand command, int index, const std::vector<QAction*>& actions) {
  QAction* target = index >= 0 && index < static_cast<int>(actions.size()) ? actions[static_cast<size_t>(index)]
                                                                           : nullptr;
  QPointer<QMenu> guard(&menu);
  auto press = [&](Qt::Key key) {
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(&menu, &event);
  };
  switch (command) {
    case mcClose: press(Qt::Key_Escape); return;
    case mcExecute:
      if (!target) return;
      menu.setActiveAction(target);
      if (guard && menu.isVisible() && menu.activeAction() == target) press(Qt::Key_Return);
      return;
    case mcSelect: {
      if (!target) return;
      const int steps = static_cast<int>(menu.actions().size());
      for (int i = 0; i <= steps && guard && menu.activeAction() != target; ++i) press(Qt::Key_Down);
      if (guard && menu.activeAction() != target) menu.setActiveAction(target);
      return;
    }
    default: return;
  }
}

// The letter rules of every menu, whatever made it: the items' "&"
// letters, else their first letters (platform/core/menu_letters.h), over
// the items the menu shows. A separator is never chosen. Highlighted is the
// item the letters go on from (none: they start from the top). True when
// the key was the menu's letter to answer (even where no item matched).
bool AnswerMenuLetter(QMenu& menu, const QKeyEvent& event, const QAction* highlighted) {
  const char ch = MenuLetterOf(event);
  if (ch == 0) return false;
  std::vector<QAction*> actions;
  std::vector<TMenuLetterItem> items;
  for (QAction* a : menu.actions()) {
    if (!a->isVisible() || TMenuWindow::IsColumnSpacer(a)) continue;
    const TMenuItem* item = TMenuWindow::ItemOf(a);
    actions.push_back(a);
    items.push_back({a->isSeparator() ? std::string()
                     : item           ? item->Caption()
                                      : FromQ(a->text()),
                     a->isEnabled() && !a->isSeparator(), highlighted != nullptr && a == highlighted});
  }
  const TMenuLetterAnswer answer = MenuLetterAnswer(items, ch);
  DoMenuLetterAnswer(menu, static_cast<TMenuCharCommand>(answer.Command), answer.Index, actions);
  return true;
}

// Short cuts of pop-up menus and of the main window's menu in every window.
// A key goes first to the pop-up menus of the control that has the focus and
// of each control around it up to its window, then (from any other window
// than the main one, unless it is a modal window: the main window is not
// there for its keys) to the main window's menu. A window that takes the
// input while a modal window runs (shown over it) reaches that menu as it
// does by every other road that opens it. The window system already serves
// the menu bar of the window the key is typed in.
class TMenuKeyFilter : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    auto* w = qobject_cast<QWidget*>(watched);
    // A menu of the system's own kind (an edit control's, a window's
    // system menu) answers its letters as ours do.
    if (auto* menu = qobject_cast<QMenu*>(w); menu && !dynamic_cast<TMenuWindow*>(menu))
      return AnswerMenuLetter(*menu, *static_cast<QKeyEvent*>(event), menu->activeAction());
    if (!w || qobject_cast<QMenu*>(w) || QApplication::activePopupWidget()) return false;
    // Once per key: at the widget that receives it first.
    QWidget* focus = QApplication::focusWidget();
    if (focus ? w != focus : w != QApplication::activeWindow()) return false;
    auto* k = static_cast<QKeyEvent*>(event);
    const int key = k->key();
    if (key == 0 || key == Qt::Key_unknown || key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt ||
        key == Qt::Key_Meta || key == Qt::Key_AltGr)
      return false;
    // Shift+F10 asks for the pop-up menu where the keys are, as the menu key
    // does: the same request, to the same control.
    if (key == Qt::Key_F10 && OpensPopupMenu(key, k->modifiers()) && AskForContextMenu(w)) return true;
    // Keys that edit text stay with a control that edits text; function
    // keys and Alt combinations are menu keys there too.
    const bool menuKey = (key >= Qt::Key_F1 && key <= Qt::Key_F35) || (k->modifiers() & Qt::AltModifier);
    if (!menuKey && EditsText(w)) return false;
    const QKeySequence keys(QKeyCombination(k->modifiers() & ~Qt::KeypadModifier, static_cast<Qt::Key>(key)));
    QAction* action = nullptr;
    for (QWidget* p = w; p && !action; p = p->parentWidget()) {
      for (QObject* child : p->children())
        if (auto* popup = dynamic_cast<TPopupMenu*>(child); popup && popup->Menu())
          if ((action = ShortCutAction(popup->Menu()->actions(), keys))) break;
      if (p->isWindow()) break;
    }
    if (!action) {
      TApplication* app = TApplication::Instance();
      TForm* main = app ? app->MainForm() : nullptr;
      if (main && w->window() != main->window() && w->window()->windowModality() == Qt::NonModal)
        if (auto* bar = main->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly))
          action = ShortCutAction(bar->actions(), keys);
    }
    if (action) {
      action->trigger();
      return true;
    }
    return BarKey(w, k);
  }

 private:
  // The request the window system makes of the menu key: a context menu
  // event from the keyboard to the control with the focus, at its caret (or
  // its middle), going on to the controls around it that it leaves. True
  // when one took it.
  static bool AskForContextMenu(QWidget* w) {
    if (!w->isEnabled()) return false;
    const QRect caret = w->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    const QPoint at = caret.isValid() ? caret.center() : w->rect().center();
    QContextMenuEvent request(QContextMenuEvent::Keyboard, at, w->mapToGlobal(at), Qt::NoModifier);
    QCoreApplication::sendEvent(w, &request);
    return request.isAccepted();
  }

  // The keys of a menu bar that no short cut took: F10, and Alt with a
  // letter its items answer to ("&" letters the window system serves
  // itself). A window's own bar answers them; Alt and a letter in a window
  // without one (a view, the index page, the tool box) open the main
  // window's menus, as in the main window, unless a modal window runs.
  static bool BarKey(QWidget* w, QKeyEvent* k) {
    TMenuBar* bar = TMenuBar::OfWindow(w->window());
    const auto mods = k->modifiers() & ~Qt::KeypadModifier;
    if (!bar) {
      if (mods != Qt::AltModifier || w->window()->windowModality() != Qt::NonModal) return false;
      TApplication* app = TApplication::Instance();
      TForm* main = app ? app->MainForm() : nullptr;
      if (!main || main->window() == w->window() || !main->window()->isVisible() || main->window()->isMinimized())
        return false;
      bar = TMenuBar::OfWindow(main->window());
    }
    if (!bar || !bar->isEnabled()) return false;
    if (k->key() == Qt::Key_F10 && mods == Qt::NoModifier) {
      bar->ToggleKeyboard();
      return true;
    }
    const QString text = k->text();
    if (mods != Qt::AltModifier || text.size() != 1 || text.at(0).unicode() <= 32 || text.at(0).unicode() >= 256 ||
        text.at(0).unicode() == 127)
      return false;
    const std::string ch = FromQ(text);
    return !ch.empty() && bar->MenuLetter(ch[0]);
  }
};

void WatchMenuKeys() {
  static QPointer<QObject> filter;
  if (filter || !qApp) return;
  filter = new TMenuKeyFilter(qApp);
  qApp->installEventFilter(filter);
}

}  // namespace

TFont MenuFont() {
  TFont f = FontOfQFont(QApplication::font("QMenu"));
  f.Color = clMenuText;
  return f;
}

void SetMenuHelpHost(TMenuHelpHost* host) { g_helpHost = host; }
TMenuHelpHost& CurrentMenuHelpHost() { return g_helpHost ? *g_helpHost : g_defaultHelpHost; }

TPopupShower SetPopupShower(TPopupShower shower) {
  auto old = std::move(g_shower);
  g_shower = std::move(shower);
  return old;
}

bool OpensPopupMenu(int key, Qt::KeyboardModifiers modifiers) {
  const auto mods = modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  return (key == Qt::Key_Menu && mods == Qt::NoModifier) || (key == Qt::Key_F10 && mods == Qt::ShiftModifier);
}

void ShowPopupAt(QMenu* menu, QPoint at) {
  if (!menu) return;
  if (g_shower)
    g_shower(menu, at);
  else
    menu->popup(at);
}

// ---- items --------------------------------------------------------------------

TMenuItem::TMenuItem(QObject* owner, QWidget* container) : QObject(owner), container_(container) {}

TMenuItem::TMenuItem(const std::string& caption) {
  action_ = new QAction(this);
  QObject::connect(action_, &QAction::triggered, this, [this] { Click(); });
  SetCaption(caption);
}

TMenuItem::~TMenuItem() {
  if (TMenuItem* p = Parent()) {
    auto& siblings = p->items_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
  // The children go while this is still an item, so that each can leave it.
  std::vector<TMenuItem*> items;
  items.swap(items_);
  for (TMenuItem* i : items) delete i;
  delete menu_.data();
}

void TMenuItem::SetCaption(const std::string& c) {
  caption_ = c;
  if (!action_) return;
  action_->setSeparator(c == "-");
  // A separator is a line; its "-" would show as a section title.
  action_->setText(c == "-" ? QString() : ToQ(c));
  if (menu_) menu_->setTitle(ToQ(c));
}

QMenu* TMenuItem::SubMenu() {
  if (!action_) return qobject_cast<QMenu*>(container_);
  if (!menu_) {
    menu_ = new TMenuWindow(this, container_);
    menu_->setTitle(ToQ(caption_));
    action_->setMenu(menu_);
  }
  return menu_;
}

void TMenuItem::Insert(TMenuItem* item) {
  if (!item || item == this) return;
  QWidget* host = action_ ? static_cast<QWidget*>(SubMenu()) : container_;
  item->setParent(this);
  item->container_ = host;
  if (item->menu_ && !item->menu_->parent()) item->menu_->setParent(host, item->menu_->windowFlags());
  if (host && item->action_) host->addAction(item->action_);
  items_.push_back(item);
  if (OnItemAdded) OnItemAdded(item);
}

TMenuItem* TMenuItem::Add(const std::string& caption, std::function<void()> onClick, const std::string& shortCut) {
  auto* item = new TMenuItem(caption);
  item->OnClick = std::move(onClick);
  if (!shortCut.empty()) item->SetShortCut(shortCut);
  Insert(item);
  return item;
}

TMenuItem* TMenuItem::Find(const std::string& caption) const {
  std::string want = WithoutAmpersands(caption);
  for (TMenuItem* i : items_)
    if (WithoutAmpersands(i->caption_) == want) return i;
  return nullptr;
}

void TMenuItem::Clear() {
  std::vector<TMenuItem*> items;
  items.swap(items_);
  for (TMenuItem* i : items) {
    if (i->action_ && i->container_) i->container_->removeAction(i->action_);
    delete i;
  }
}

std::vector<TMenuItem*> TMenuItem::VisibleItems() const {
  std::vector<TMenuItem*> out;
  for (TMenuItem* i : items_)
    if (i->Visible()) out.push_back(i);
  return out;
}

TMenuItem* TMenuItem::Parent() const { return dynamic_cast<TMenuItem*>(parent()); }

TMenu* TMenuItem::Menu() const {
  const TMenuItem* i = this;
  while (TMenuItem* p = i->Parent()) i = p;
  return dynamic_cast<TMenu*>(i->parent());
}

int TMenuItem::MenuIndex() const {
  const TMenuItem* p = Parent();
  if (!p) return -1;
  const auto it = std::find(p->items_.begin(), p->items_.end(), this);
  return it == p->items_.end() ? -1 : static_cast<int>(it - p->items_.begin());
}

bool TMenuItem::InMenuBar() const {
  const TMenuItem* p = Parent();
  if (!p || p->action_) return false;
  const TMenu* m = Menu();
  return m && m->IsMainMenu();
}

std::string TMenuItem::ShortCut() const {
  return action_ ? FromQ(action_->shortcut().toString(QKeySequence::PortableText)) : std::string();
}

void TMenuItem::SetShortCut(const std::string& keys) {
  if (!action_) return;
  action_->setShortcut(QKeySequence(ToQ(keys == "Del" ? std::string("Delete") : keys)));
  // Short cuts work wherever the window that holds the menu is active.
  action_->setShortcutContext(Qt::WindowShortcut);
  action_->setShortcutVisibleInContextMenu(true);
}

bool TMenuItem::Checked() const { return action_ && action_->isChecked(); }

void TMenuItem::SetChecked(bool c) {
  if (!action_) return;
  action_->setCheckable(true);
  action_->setChecked(c);
}

bool TMenuItem::Enabled() const { return !action_ || action_->isEnabled(); }
void TMenuItem::SetEnabled(bool e) {
  if (action_) action_->setEnabled(e);
}
bool TMenuItem::Visible() const { return !action_ || action_->isVisible(); }
void TMenuItem::SetVisible(bool v) {
  if (action_) action_->setVisible(v);
}

void TMenuItem::SetRadioItem(bool r) {
  radio_ = r;
  MenuChanged();
}

void TMenuItem::SetDefault(bool d) {
  default_ = d;
  if (action_) {
    QFont f = action_->font();
    f.setBold(d);
    action_->setFont(f);
  }
  MenuChanged();
}

std::string TMenuItem::Hint() const { return action_ ? FromQ(action_->statusTip()) : std::string(); }
void TMenuItem::SetHint(const std::string& hint) {
  if (action_) action_->setStatusTip(ToQ(hint));
}

void TMenuItem::Click() { Fire(OnClick); }

void TMenuItem::MeasureItem(TCanvas& canvas, int& width, int& height) {
  if (OnMeasureItem) OnMeasureItem(this, canvas, width, height);
}

void TMenuItem::DrawItem(TCanvas& canvas, const TRect& rect, bool selected) {
  if (OnDrawItem) OnDrawItem(this, canvas, rect, selected);
}

void TMenuItem::MenuChanged() {
  if (TMenu* m = Menu()) m->Rebuild();
}

// ---- menus --------------------------------------------------------------------

TMenu::TMenu(QObject* owner) : QObject(owner) { WatchMenuKeys(); }

TMenu::~TMenu() { delete root_; }

void TMenu::MakeRoot(QWidget* container) { root_ = new TMenuItem(this, container); }

void TMenu::SetImages(const TImageList* images) {
  if (images_ == images) return;
  images_ = images;
  Rebuild();
}

void TMenu::SetOwnerDraw(bool on) {
  if (ownerDraw_ == on) return;
  ownerDraw_ = on;
  Rebuild();
}

void TMenu::SetHooks(TMenuHooks* hooks) {
  if (hooks_ == hooks) return;
  hooks_ = hooks;
  Rebuild();
}

void TMenu::Rebuild() {
  if (!root_ || !root_->container_) return;
  QWidget* top = root_->container_;
  if (auto* w = dynamic_cast<TMenuWindow*>(top)) w->Relayout();
  // Only our own popups: other menus (a window's system menu) may be there.
  for (QMenu* m : top->findChildren<QMenu*>())
    if (auto* w = dynamic_cast<TMenuWindow*>(m)) w->Relayout();
}

TMainMenu::TMainMenu(QObject* owner) : TMenu(owner) {
  bar_ = new TMenuBar(*this);
  bar_->setNativeMenuBar(false);
  MakeRoot(bar_);
}

QMenuBar* TMainMenu::Bar() const { return bar_; }

TMainMenu::~TMainMenu() {
  if (bar_ && !bar_->parent()) delete bar_.data();
}

TPopupMenu::TPopupMenu(QObject* owner) : TMenu(owner) {
  menu_ = new TMenuWindow(nullptr);
  MakeRoot(menu_);
  static_cast<TMenuWindow*>(menu_.data())->parentItem_ = Items();
  QObject::connect(menu_, &QMenu::aboutToShow, this, [this] { Fire(OnPopup); });
}

TPopupMenu::~TPopupMenu() { delete menu_.data(); }

void TPopupMenu::Popup(int x, int y) { ShowPopupAt(menu_, QPoint(x, y)); }

// ---- the bar ---------------------------------------------------------------------

TMenuBar::TMenuBar(TMainMenu& menu) : menu_(&menu) {
  // (The control that had the keys when the bar took them, if any.)
  QObject::connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
    if (now == this) userFocus_ = old && old != this && old->window() == window() ? old : nullptr;
  });
}

TMenuBar* TMenuBar::OfWindow(const QWidget* window) {
  if (!window) return nullptr;
  auto* bar = window->findChild<TMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
  return bar && bar->isVisibleTo(window) ? bar : nullptr;
}

bool TMenuBar::KeyboardOnBar() const {
  const QAction* item = activeAction();
  return hasFocus() && item && !(item->menu() && item->menu()->isVisible());
}

bool TMenuBar::MenuLetter(char ch) {
  if (!menu_) return false;
  TMenuItem* root = menu_->Items();
  const std::vector<TMenuItem*> items = root->VisibleItems();
  const int count = static_cast<int>(items.size());
  int highlighted = -1;
  for (int i = 0; i < count; ++i)
    if (activeAction() && items[static_cast<size_t>(i)]->Action() == activeAction()) highlighted = i;
  TMenuCharAnswer answer;
  if (TMenuHooks* hooks = menu_->Hooks()) answer = hooks->MenuChar(*root, ch, highlighted);
  if (answer.Command == mcDefault) {
    std::vector<TMenuLetterItem> letters;
    for (int i = 0; i < count; ++i) {
      const TMenuItem* item = items[static_cast<size_t>(i)];
      letters.push_back({item->Caption(), item->Enabled(), i == highlighted});
    }
    const TMenuLetterAnswer rule = MenuLetterAnswer(letters, ch);
    answer = {static_cast<TMenuCharCommand>(rule.Command), rule.Index};
  }
  QAction* target =
      answer.Index >= 0 && answer.Index < count ? items[static_cast<size_t>(answer.Index)]->Action() : nullptr;
  // From another window (the main window's bar answering Alt and a letter
  // there) the keyboard does not come over to the bar: a letter that
  // highlights an item opens it.
  const bool here = window()->isActiveWindow();
  if (!here && answer.Command == mcSelect) answer.Command = mcExecute;
  if (!here && answer.Command == mcClose) return true;
  switch (answer.Command) {
    case mcExecute:
      if (!target) return false;
      OpenItem(target);
      return true;
    case mcSelect:
      if (!target) return false;
      EnterKeyboard();
      HighlightItem(target);
      return true;
    case mcClose: LeaveKeyboard(); return true;
    default: return false;
  }
}

void TMenuBar::OpenItem(QAction* action) {
  QMenu* popup = action->menu();
  if (!popup) {
    LeaveKeyboard();
    action->trigger();
    return;
  }
  setActiveAction(action);
  // Opened by the keyboard, a menu shows its first item highlighted (which
  // its letters do not go on from: they choose as in a menu opened by the
  // mouse).
  if (popup->isVisible() && !popup->activeAction()) {
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QCoreApplication::sendEvent(popup, &down);
    if (auto* w = dynamic_cast<TMenuWindow*>(popup)) w->userHighlight_ = false;
  }
}

void TMenuBar::HighlightItem(QAction* action) {
  const int steps = static_cast<int>(actions().size());
  for (int i = 0; i <= steps && activeAction() != action; ++i) {
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QMenuBar::keyPressEvent(&right);
  }
}

void TMenuBar::EnterKeyboard() {
  if (KeyboardOnBar() || !isVisible()) return;
  // As Alt pressed and let go alone in the bar's window: the bar watches its
  // window for Alt, and takes the keyboard as it is let go.
  QKeyEvent alt(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
  QCoreApplication::sendEvent(window(), &alt);
  QKeyEvent letGo(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
  QCoreApplication::sendEvent(this, &letGo);
}

void TMenuBar::initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const {
  QMenuBar::initStyleOption(option, action);
  // The item that has the keyboard shows highlighted as an open one does.
  if (action != nullptr && action == activeAction() && hasFocus() && isEnabled())
    option->state |= QStyle::State_Selected | QStyle::State_Sunken;
}

void TMenuBar::MenuClosed() {
  // A menu of the bar opened from another window (Alt and a letter there)
  // and closed by Escape: the keyboard stays where the user is, not on the
  // bar of a window he is not in.
  if (isActiveWindow() || !activeAction()) return;
  if (const QMenu* open = activeAction()->menu(); open && open->isVisible()) return;
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QMenuBar::keyPressEvent(&escape);
}

void TMenuBar::LeaveKeyboard() {
  if (hasFocus()) {
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QMenuBar::keyPressEvent(&escape);
  }
  GiveKeysBack();
}

QWidget* TMenuBar::GiveKeysBack() {
  if (window()->focusWidget() != this) return QApplication::focusWidget();
  if (userFocus_ && userFocus_->window() == window() && userFocus_->isEnabled() && userFocus_->isVisibleTo(window()))
    userFocus_->setFocus(Qt::MenuBarFocusReason);
  else
    clearFocus();
  return QApplication::focusWidget();
}

void TMenuBar::ToggleKeyboard() {
  if (KeyboardOnBar())
    LeaveKeyboard();
  else
    EnterKeyboard();
}

void TMenuBar::keyPressEvent(QKeyEvent* event) {
  if (!activeAction()) {
    // The keyboard is no longer on the bar (its way through the menus ended
    // where no control had the keys to take them back, or an item chosen
    // left them here): the key goes on where the keys go now.
    QWidget* next = GiveKeysBack();
    if (next && next != this && next->window() == window())
      QCoreApplication::sendEvent(next, event);
    else
      event->ignore();
    return;
  }
  const QString text = event->text();
  const bool control = event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
  if (KeyboardOnBar() && !control && text.size() == 1 && text.at(0).unicode() > 32 && text.at(0).unicode() < 256 &&
      text.at(0).unicode() != 127) {
    // (A letter that names no item changes nothing: the keys stay here.)
    const std::string ch = FromQ(text);
    if (!ch.empty()) MenuLetter(ch[0]);
    event->accept();
    return;
  }
  QMenuBar::keyPressEvent(event);
  // (Escape, or an item chosen by Return, took the keyboard off the bar.)
  if (!activeAction()) GiveKeysBack();
}

void TMenuBar::focusOutEvent(QFocusEvent* event) {
  QMenuBar::focusOutEvent(event);
  // The bar holds the keys for the way through its menus only: when its
  // window is left meanwhile (F1 in a menu opens the help, a click in
  // another window), the keys are where they were as the user comes back.
  if (event->reason() != Qt::PopupFocusReason) GiveKeysBack();
}

// ---- popups -------------------------------------------------------------------

TMenuWindow::TMenuWindow(TMenuItem* parentItem, QWidget* parent) : QMenu(parent), parentItem_(parentItem) {
  setStyle(MenuStyle());
  setSeparatorsCollapsible(false);
  QObject::connect(this, &QMenu::aboutToShow, this, [this] { Opening(); });
  QObject::connect(this, &QMenu::aboutToHide, this, [this] { Closed(); });
  // The item under the pointer tells its hint; one without a hint clears it.
  QObject::connect(this, &QMenu::hovered, this, [](QAction* a) {
    const TMenuItem* item = ItemOf(a);
    SetApplicationHint(item ? item->Hint() : std::string());
  });
}

TMenuWindow::~TMenuWindow() = default;

TMenuItem* TMenuWindow::ItemOf(const QAction* action) {
  return action ? dynamic_cast<TMenuItem*>(action->parent()) : nullptr;
}

TMenuHooks* TMenuWindow::Hooks() const {
  const TMenu* m = parentItem_ ? parentItem_->Menu() : nullptr;
  return m ? m->Hooks() : nullptr;
}

bool TMenuWindow::OwnerDrawn() const {
  const TMenu* m = parentItem_ ? parentItem_->Menu() : nullptr;
  return m && m->OwnerDraw() && m->Hooks() && m->Hooks()->DrawsPopup(*parentItem_);
}

int TMenuWindow::ShortCutReserve() const {
  // What the menu adds to the widest item for the short cuts of its items.
  const QFontMetrics fm = fontMetrics();
  int reserve = 0;
  for (const QAction* a : actions()) {
    if (!a->isVisible() || a->isSeparator() || a->shortcut().isEmpty()) continue;
    reserve = std::max(reserve, fm.horizontalAdvance(a->shortcut().toString(QKeySequence::NativeText)));
  }
  return reserve;
}

void TMenuWindow::initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const {
  QMenu::initStyleOption(option, action);
  inLayout_ = ItemOf(action);
  inLayoutAction_ = action;
}

void TMenuWindow::Restyle() {
  QEvent change(QEvent::StyleChange);
  QMenu::changeEvent(&change);
}

void TMenuWindow::Relayout() {
  Restyle();
  if (!spacers_.empty()) LayColumns();
  update();
}

bool TMenuWindow::IsColumnSpacer(const QAction* action) {
  return action && action->isSeparator() && action->text() == QLatin1String(kColumnSpacerText);
}

int TMenuWindow::ColumnSpacerHeight(const QAction* action) {
  return action ? std::max(0, action->property(kColumnSpacerHeight).toInt()) : 0;
}

QSize TMenuWindow::sizeHint() const {
  QSize size = QMenu::sizeHint();
  if (spacers_.empty()) return size;
  // The spacers run on below the columns: the window ends with the items.
  int spacerBottom = 0, itemBottom = 0;
  for (QAction* a : actions()) {
    if (!a->isVisible()) continue;
    const QRect g = actionGeometry(a);
    if (g.isNull()) continue;
    int& bottom = IsColumnSpacer(a) ? spacerBottom : itemBottom;
    bottom = std::max(bottom, g.top() + g.height());
  }
  if (spacerBottom > itemBottom) size.rheight() -= spacerBottom - itemBottom;
  return size;
}

void TMenuWindow::DropColumns() {
  auto spacers = std::move(spacers_);
  spacers_.clear();
  for (const QPointer<QAction>& a : spacers)
    if (a) {
      removeAction(a);
      delete a.data();
    }
}

void TMenuWindow::LayColumns() {
  DropColumns();
  // The menu lays its items out in columns of one height, from the top down,
  // going on in the next column where an item no longer fits.  A spacer
  // before each item that starts a column fills its column up to that
  // height, so that the item goes on in the next one.
  std::vector<QAction*> items;
  std::vector<std::size_t> starts;  // positions in items of the items that start a column
  for (QAction* a : actions()) {
    if (!a->isVisible()) continue;
    const TMenuItem* item = ItemOf(a);
    if (!items.empty() && item && item->Break) starts.push_back(items.size());
    items.push_back(a);
  }
  if (starts.empty()) return;
  for (std::size_t s : starts) {
    auto* spacer = new QAction(this);
    spacer->setSeparator(true);
    spacer->setText(QLatin1String(kColumnSpacerText));
    insertAction(items[s], spacer);
    spacers_.emplace_back(spacer);
  }
  Restyle();
  // Where each column's items end; the spacers take no room yet.
  const int top = actionGeometry(items.front()).top();
  std::vector<int> ends;
  int y = top;
  for (std::size_t i = 0, next = 0; i < items.size(); ++i) {
    if (next < starts.size() && starts[next] == i) {
      ends.push_back(y);
      y = top;
      ++next;
    }
    y += actionGeometry(items[i]).height();
  }
  ends.push_back(y);
  // The height the menu wraps at: what the screen leaves.
  QStyleOption option;
  option.initFrom(this);
  const int frame = style()->pixelMetric(QStyle::PM_MenuPanelWidth, &option, this) +
                    style()->pixelMetric(QStyle::PM_MenuVMargin, &option, this) +
                    2 * style()->pixelMetric(QStyle::PM_MenuDesktopFrameWidth, &option, this);
  const int screenHeight = screen() ? screen()->availableGeometry().height() : 0;
  int limit = screenHeight - frame;
  if (*std::max_element(ends.begin(), ends.end()) > limit) {
    // A column taller than the screen: one column, which the menu wraps.
    DropColumns();
    Restyle();
    return;
  }
  // Should the menu's measure of the screen differ, the height is sought.
  int low = top, high = 4 * std::max(screenHeight, 1000);
  for (int tries = 0; tries < 24; ++tries) {
    for (std::size_t c = 0; c < spacers_.size(); ++c) spacers_[c]->setProperty(kColumnSpacerHeight, limit - ends[c]);
    Restyle();
    bool spacerWrapped = false, startStayed = false;
    for (std::size_t c = 0; c < spacers_.size(); ++c) {
      const QRect before = actionGeometry(items[starts[c] - 1]);
      const QRect start = actionGeometry(items[starts[c]]);
      const QRect spacer = actionGeometry(spacers_[c]);  // none when it takes no room
      spacerWrapped = spacerWrapped || (!spacer.isNull() && spacer.left() != before.left());
      startStayed = startStayed || start.left() == before.left() || start.top() != top;
    }
    if (!spacerWrapped && !startStayed) return;
    if (spacerWrapped)
      high = limit - 1;
    else
      low = limit + 1;
    if (low > high) break;
    limit = low + (high - low) / 2;
  }
  DropColumns();
  Restyle();
}

void TMenuWindow::paintEvent(QPaintEvent* event) {
  if (!OwnerDrawn()) {
    QMenu::paintEvent(event);
    return;
  }
  TMenuHooks* hooks = Hooks();
  const int fw = kFrameWidth;
  const int w = std::max(1, width() - 2 * fw), h = std::max(1, height() - 2 * fw);
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(ToQColor(clMenu));
  TCanvas canvas(&image);
  canvas.Font = MenuFont();
  const TRect extent{0, 0, w, h};
  hooks->PaintPopup(*parentItem_, canvas, extent);
  std::vector<std::pair<QRect, bool>> arrows;
  for (QAction* a : actions()) {
    if (!a->isVisible()) continue;
    const QRect g = actionGeometry(a);
    TMenuItem* item = ItemOf(a);
    if (g.isEmpty() || !item) continue;
    const TRect r{g.left() - fw, g.top() - fw, g.left() + g.width() - fw, g.top() + g.height() - fw};
    hooks->DrawItem(*item, canvas, extent, r, a == activeAction());
    if (a->menu()) arrows.emplace_back(g, a == activeAction());
  }
  QPainter p(this);
  p.drawImage(fw, fw, image);
  for (const auto& [item, selected] : arrows) DrawSubMenuArrow(p, item, selected);
  // A raised frame of two rings around the items.
  const int r = width() - 1, b = height() - 1;
  auto ring = [&](int k, TColor topLeft, TColor bottomRight) {
    p.setPen(ToQColor(topLeft));
    p.drawLine(k, b - k, k, k);
    p.drawLine(k, k, r - k, k);
    p.setPen(ToQColor(bottomRight));
    p.drawLine(r - k, k, r - k, b - k);
    p.drawLine(r - k, b - k, k, b - k);
  };
  ring(0, cl3DLight, cl3DDkShadow);
  ring(1, clBtnHighlight, clBtnShadow);
}

void TMenuWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F1) {
    TMenuItem* item = ItemOf(activeAction());
    if (!item) item = parentItem_;
    event->accept();
    if (!item) return;
    // The menu closes first, its whole chain, and the help then comes up as
    // a window the user opened: active, with the keys, and the window the
    // menu was opened in is where they go back when it closes.
    for (int open = 0; open < 16; ++open) {
      QWidget* popup = QApplication::activePopupWidget();
      if (!popup) break;
      popup->close();
    }
    // (A menu of a bar opened by the keyboard: the keys go back from the bar
    // to the control that had them.)
    if (auto* main = dynamic_cast<TMainMenu*>(parentItem_ ? parentItem_->Menu() : nullptr))
      if (auto* bar = dynamic_cast<TMenuBar*>(main->Bar())) bar->LeaveKeyboard();
    QPointer<QAction> action(item->Action());
    const bool hasAction = item->Action() != nullptr;
    QTimer::singleShot(0, qApp, [item, action, hasAction] {
      // (An item with an action goes with it.)
      if (!hasAction || action) Guarded([&] { CurrentMenuHelpHost().MenuHelp(*item); });
    });
    return;
  }
  // A letter: the hooks of an owner-drawn menu answer first; what they
  // leave to the menu, and every letter typed in any other menu, the
  // letter rules answer.
  if (const char ch = MenuLetterOf(*event)) {
    event->accept();
    // The letters go on from an item the user highlighted, not from the one
    // the menu's opening highlighted by itself.
    const QAction* from = userHighlight_ ? activeAction() : nullptr;
    userHighlight_ = true;
    if (TMenuHooks* hooks = OwnerDrawn() ? Hooks() : nullptr) {
      std::vector<QAction*> actions;
      for (TMenuItem* item : parentItem_->VisibleItems()) actions.push_back(item->Action());
      const int count = static_cast<int>(actions.size());
      int highlighted = -1;
      for (int i = 0; i < count; ++i)
        if (from != nullptr && actions[static_cast<size_t>(i)] == from) highlighted = i;
      const TMenuCharAnswer answer = hooks->MenuChar(*parentItem_, ch, highlighted);
      if (answer.Command != mcDefault) {
        DoMenuLetterAnswer(*this, answer.Command, answer.Index, actions);
        return;
      }
    }
    AnswerMenuLetter(*this, *event, from);
    return;
  }
  QMenu::keyPressEvent(event);
  userHighlight_ = true;
}

void TMenuWindow::mouseMoveEvent(QMouseEvent* event) {
  const QAction* before = activeAction();
  QMenu::mouseMoveEvent(event);
  if (activeAction() != before) userHighlight_ = true;
}

void TMenuWindow::Opening() {
  userHighlight_ = false;
  if (!parentItem_) return;
  if (auto* main = dynamic_cast<TMainMenu*>(parentItem_->Menu()); main && main->WindowMenu == parentItem_)
    AddWindowList();
  if (TMenuHooks* hooks = Hooks()) Guarded([&] { hooks->PopupOpening(*parentItem_); });
  LayColumns();
}

void TMenuWindow::Closed() {
  // The menu at its end (not a sub-menu going back to its menu) leaves no
  // item's hint behind.
  if (!qobject_cast<QMenu*>(parentWidget()) || !parentWidget()->isVisible()) SetApplicationHint({});
  if (!parentItem_) return;
  if (TMenuHooks* hooks = Hooks()) Guarded([&] { hooks->PopupClosed(*parentItem_); });
  if (parentItem_->InMenuBar())
    if (auto* main = dynamic_cast<TMainMenu*>(parentItem_->Menu()))
      if (QPointer<TMenuBar> bar = dynamic_cast<TMenuBar*>(main->Bar()))
        QTimer::singleShot(0, bar, [bar] {
          if (bar) bar->MenuClosed();
        });
  // The chosen entry runs after the popup has closed: the entries go later.
  if (!windowList_.empty()) QTimer::singleShot(0, this, [this] { DropWindowList(); });
  if (!spacers_.empty())
    QTimer::singleShot(0, this, [this] {
      if (!isVisible()) DropColumns();
    });
}

void TMenuWindow::AddWindowList() {
  DropWindowList();
  auto* main = dynamic_cast<TMainMenu*>(parentItem_->Menu());
  TMainForm* frame = main && main->Bar() ? dynamic_cast<TMainForm*>(main->Bar()->window()) : nullptr;
  if (!frame || frame->MDIChildCount() == 0) return;
  if (!parentItem_->VisibleItems().empty()) windowList_.emplace_back(parentItem_->AddSeparator());
  const TForm* active = frame->ActiveMDIChild();
  for (int i = 0; i < frame->MDIChildCount(); ++i) {
    TForm* child = frame->MDIChildren(i);
    if (!child) continue;
    QPointer<TForm> guard(child);
    TMenuItem* item = parentItem_->Add("&" + std::to_string(i + 1) + " " + child->Caption(), [guard] {
      if (guard) guard->BringToFront();
    });
    item->Tag = -1;
    if (child == active) item->SetChecked(true);
    windowList_.emplace_back(item);
  }
}

void TMenuWindow::DropWindowList() {
  auto entries = std::move(windowList_);
  windowList_.clear();
  for (const QPointer<TMenuItem>& item : entries) delete item.data();
}

}  // namespace qx
