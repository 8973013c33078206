/*
 * Turns a list of shell menu items into a popup menu and reports the chosen id. Load must run
 * before Track: it fills in the Send To entries, builds the item tree and remembers which submenu
 * is Send To. That pointer decides which submenu the drawing and typed-letter hooks serve, and an
 * entry's Tag minus 1 is its index in entries_. The system icon lists and the shortcut overlay are
 * made here too and kept in function statics.
 */
#include "controls/shell_popup_menu.h"

#include <QApplication>
#include <QFileIconProvider>
#include <QFontMetrics>
#include <QMenu>
#include <QPainter>
#include <QStyle>

#include "controls/shell_texts.h"
#include "platform/core/color.h"
#include "platform/ui/qt_text.h"

namespace qx {

namespace {


// Send To entries are told apart from other items by their tag: the entry
// ids 1..999.
bool IsSendToId(int id) { return id >= 1 && id <= 999; }

}  // namespace

TShellPopupMenu::TShellPopupMenu(QObject* owner) : TPopupMenu(owner) {
  SetHooks(this);
  SetOwnerDraw(true);
}

// Unhooks first, because the hooks object is this menu itself and is going away.
TShellPopupMenu::~TShellPopupMenu() { SetHooks(nullptr); }

void TShellPopupMenu::Load(const std::vector<TShellMenuItem>& items, const TFsContextMenu* context, int firstId) {
  Items()->Clear();
  // AddItems connects the hovered signal again at each load; without this, one hover would be
  // reported several times after a reload.
  QObject::disconnect(Menu(), &QMenu::hovered, this, nullptr);
  sendTo_ = nullptr;
  context_ = context;
  firstId_ = firstId;
  std::vector<TShellMenuItem> filled = items;
  FillSendToMenu(filled);
  // The order of this list has to match the ids in the filled submenu: id 1 is entries_[0], id 2
  // is entries_[1].
  entries_ = SendToList();
  AddItems(Items(), filled);
}

void TShellPopupMenu::AddItems(TMenuItem* parent, const std::vector<TShellMenuItem>& items) {
  for (const auto& i : items) {
    TMenuItem* item = parent->Add(i.Separator ? std::string("-") : i.Caption);
    item->Tag = i.Id;
    item->SetEnabled(i.Enabled);
    item->SetDefault(i.Default);
    item->ImageIndex = i.ImageIndex;
    if (!i.Items.empty()) {
      AddItems(item, i.Items);
      // The Send To submenu is recognised by its first child having an id in 1..999, so other
      // submenus must not start with such an id.
      if (IsSendToId(i.Items.front().Id)) sendTo_ = item;
    }
  }
  if (QMenu* m = parent->SubMenu())
    QObject::connect(m, &QMenu::hovered, this, [this](QAction* a) { Hovered(TMenuWindow::ItemOf(a)); });
}

void TShellPopupMenu::Hovered(TMenuItem* item) {
  if (!OnPopupHint) return;
  std::string text;
  // Command strings are asked for by offset: with firstId_ 1000, Tag 1005 asks for 5. Other items
  // and submenus send an empty text, which clears the previous hint.
  if (item && context_ && item->Tag >= firstId_ && item->Count() == 0)
    context_->GetCommandString(item->Tag - firstId_, GCS_HELPTEXTA, text);
  OnPopupHint(text);
}

int TShellPopupMenu::Track(QPoint screen) {
  QAction* chosen = Menu()->exec(screen);
  TMenuItem* item = chosen ? TMenuWindow::ItemOf(chosen) : nullptr;
  // An item that only opens a submenu is not a command and answers 0, like a menu closed without a
  // choice.
  return item && item->Count() == 0 ? item->Tag : 0;
}

TMenuItem* TShellPopupMenu::ItemOfId(int id) const {
  // Searches depth first. Separators and items with children are passed over even when their Tag
  // equals the id, since neither can be chosen.
  std::function<TMenuItem*(const TMenuItem*)> find = [&](const TMenuItem* parent) -> TMenuItem* {
    for (int i = 0; i < parent->Count(); ++i) {
      TMenuItem* item = parent->Item(i);
      if (item->Tag == id && item->Count() == 0 && item->Caption() != "-") return item;
      if (TMenuItem* below = find(item)) return below;
    }
    return nullptr;
  };
  return find(Items());
}

bool TShellPopupMenu::DrawsPopup(TMenuItem& parent) { return &parent == sendTo_; }

void TShellPopupMenu::MeasureItem(TMenuItem& item, int& width, int& height) {
  // Measured in the font the entries are drawn in: the menu's own.
  QFontMetrics fm(ToQFont(MenuFont()));
  int index = item.Tag - 1;
  std::string name = index >= 0 && index < static_cast<int>(entries_.size()) ? entries_[index].Name : item.Caption();
  // The 32 matches DrawItem, where the text starts 32 from the left: 8 of margin, a 16-wide icon
  // and 8 of gap.
  width = fm.horizontalAdvance(ToQ(NameWithoutExtension(name))) + 32;
  // The height of a menu line, plus 2.
  height = std::max(fm.height() + 4, 18) + 2;
}

void TShellPopupMenu::DrawItem(TMenuItem& item, TCanvas& canvas, const TRect&, const TRect& rect, bool selected) {
  canvas.Brush.Color = selected ? clHighlight : clMenu;
  canvas.FillRect(rect);
  canvas.Font.Color = selected ? clHighlightText : clMenuText;
  // A Tag outside the entries falls back to the item's caption here and to no icon below.
  int index = item.Tag - 1;
  std::string name = index >= 0 && index < static_cast<int>(entries_.size()) ? entries_[index].Name : item.Caption();
  // A clear brush keeps the text from painting a box over the row's background; the solid style is
  // put back afterwards.
  canvas.Brush.Style = bsClear;
  canvas.TextOut(rect.Left + 32, rect.Top + 2, NameWithoutExtension(name));
  canvas.Brush.Style = bsSolid;
  const TImageList& images = SendToImages ? *SendToImages : GetSystemImageList(0);
  int image = index >= 0 && index < static_cast<int>(entries_.size()) ? entries_[index].ImageIndex : -1;
  if (image >= 0 && canvas.Image()) images.Draw(*canvas.Image(), rect.Left + 8, rect.Top + 2, image);
}

TMenuCharAnswer TShellPopupMenu::MenuChar(TMenuItem& parent, char ch, int highlighted) {
  // Other menus get the default answer; first letters are matched only among the Send To entries.
  if (&parent != sendTo_) return {};
  return SendToMenuChar(entries_, highlighted, ch);
}

// ---- the system image lists ---------------------------------------------------------

const TImageList& GetSystemImageList(int size) {
  static TImageList small, large;
  static bool sized = false;
  if (!sized) {
    small.Width = small.Height = 16;
    large.Width = large.Height = 32;
    sized = true;
  }
  std::vector<std::string> names = ShellIconNames();
  static QFileIconProvider provider;
  for (TImageList* list : {&small, &large}) {
    // Starts at the icons already held, so an image index stays equal to its name's index: with 12
    // icons and 15 names, only 12, 13 and 14 are added.
    for (int i = list->Count(); i < static_cast<int>(names.size()); ++i) {
      const QString name = QString::fromStdString(names[static_cast<std::size_t>(i)]);
      QIcon fallback = provider.icon(name.startsWith("folder")       ? QFileIconProvider::Folder
                                     : name.startsWith("drive")     ? QFileIconProvider::Drive
                                     : name == "computer"           ? QFileIconProvider::Computer
                                     : name.startsWith("folder-remote") ? QFileIconProvider::Network
                                                                      : QFileIconProvider::File);
      // The provider's icon is used when the theme has none of this name, so a slot is still added
      // and later indexes do not shift.
      list->Add(QIcon::fromTheme(name, fallback));
    }
  }
  return size == 0 ? small : large;
}

const QImage& LinkOverlayImage(int size) {
  static QImage small, large;
  QImage& image = size == 0 ? small : large;
  if (image.isNull()) {
    int s = size == 0 ? 16 : 32;
    image = QImage(s, s, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    int box = s / 2;
    // The box fills the lower left quarter: for the small image s is 16 and box is 8, giving x 0,
    // y 8, 8 by 8.
    QRect r(0, s - box, box, box);
    p.fillRect(r, Qt::white);
    p.setPen(Qt::black);
    // A one-pixel outline reaches one pixel past the rectangle's width and height, so it is shrunk
    // to stay inside the white box.
    p.drawRect(r.adjusted(0, 0, -1, -1));
    // A curved arrow pointing up and right.
    QPen pen(Qt::black, s / 16 + 1);
    p.setPen(pen);
    // The shaft runs from lower left to upper right; the next two lines draw the head, each box /
    // 3 long: 2 pixels small, 5 large.
    p.drawLine(r.left() + 2, r.bottom() - 1, r.right() - 2, r.top() + 2);
    p.drawLine(r.right() - 2, r.top() + 2, r.right() - 2 - box / 3, r.top() + 2);
    p.drawLine(r.right() - 2, r.top() + 2, r.right() - 2, r.top() + 2 + box / 3);
  }
  return image;
}

}  // namespace qx
