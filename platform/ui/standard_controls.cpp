#include "platform/ui/standard_controls.h"

#include <QGridLayout>
#include <QKeySequence>
#include <QPainter>
#include <QTextBlock>

#include "platform/ui/exception_barrier.h"
#include "platform/ui/form.h"

namespace qx {

QWidget* ParentFor(QWidget* parent) {
  if (TForm* f = dynamic_cast<TForm*>(parent)) return f->Client();
  return parent;
}

TForm* OwningForm(QWidget* w) {
  for (QWidget* p = w; p; p = p->parentWidget())
    if (TForm* f = dynamic_cast<TForm*>(p)) return f;
  return nullptr;
}

namespace {
void Fire(const std::function<void()>& f) {
  if (f) Guarded(f);
}
}  // namespace

TLabel::TLabel(QWidget* parent, const std::string& caption) : TControlOf<QLabel>(parent) { SetCaption(caption); }

TButton::TButton(QWidget* parent, const std::string& caption) : TControlOf<QPushButton>(parent) {
  SetCaption(caption);
  QObject::connect(this, &QPushButton::clicked, this, [this] { Click(); });
}

void TButton::Click() {
  QPointer<TButton> self(this);
  Fire(OnClick);
  if (self && ModalResult != 0)
    if (TForm* f = OwningForm(this)) f->SetModalResult(ModalResult);
}

TEdit::TEdit(QWidget* parent, const std::string& text) : TControlOf<QLineEdit>(parent) {
  SetText(text);
  QObject::connect(this, &QLineEdit::textChanged, this, [this] { Fire(OnChange); });
}

TCheckBox::TCheckBox(QWidget* parent, const std::string& caption) : TControlOf<QCheckBox>(parent) {
  SetCaption(caption);
  QObject::connect(this, &QCheckBox::toggled, this, [this] { Fire(OnClick); });
}

// ---------------------------------------------------------------------------

TListBox::TListBox(QWidget* parent) : TControlOf<QListWidget>(parent) {
  QObject::connect(this, &QListWidget::itemSelectionChanged, this, [this] {
    if (!quiet_) Fire(OnClick);
  });
  QObject::connect(this, &QListWidget::itemDoubleClicked, this, [this] { Fire(OnDblClick); });
}

void TListBox::Clear() {
  quiet_ = true;
  clear();
  quiet_ = false;
}

std::string TListBox::Item(int i) const {
  QListWidgetItem* it = item(i);
  return it ? FromQ(it->text()) : std::string();
}

void TListBox::SetItems(const std::vector<std::string>& items) {
  quiet_ = true;
  clear();
  for (const auto& s : items) addItem(ToQ(s));
  quiet_ = false;
}

std::vector<std::string> TListBox::Items() const {
  std::vector<std::string> out;
  for (int i = 0; i < count(); ++i) out.push_back(FromQ(item(i)->text()));
  return out;
}

void TListBox::SetItemIndex(int i) {
  quiet_ = true;
  setCurrentRow(i >= 0 && i < count() ? i : -1);
  quiet_ = false;
}

void TListBox::SetMultiSelect(bool m) {
  setSelectionMode(m ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

bool TListBox::Selected(int i) const {
  QListWidgetItem* it = item(i);
  return it && it->isSelected();
}

void TListBox::SetSelected(int i, bool s) {
  if (QListWidgetItem* it = item(i)) {
    quiet_ = true;
    it->setSelected(s);
    quiet_ = false;
  }
}

// ---------------------------------------------------------------------------

TComboBox::TComboBox(QWidget* parent, TComboStyle style) : TControlOf<QComboBox>(parent) {
  setEditable(style == csDropDown);
  QObject::connect(this, &QComboBox::activated, this, [this] {
    if (!quiet_) Fire(OnChange);
  });
  if (QLineEdit* e = lineEdit())
    QObject::connect(e, &QLineEdit::textEdited, this, [this] {
      if (!quiet_) Fire(OnChange);
    });
}

void TComboBox::SetItems(const std::vector<std::string>& items) {
  quiet_ = true;
  clear();
  for (const auto& s : items) addItem(ToQ(s));
  setCurrentIndex(-1);
  quiet_ = false;
}

void TComboBox::SetItemIndex(int i) {
  quiet_ = true;
  setCurrentIndex(i >= 0 && i < count() ? i : -1);
  quiet_ = false;
}

void TComboBox::SetText(const std::string& t) {
  quiet_ = true;
  if (isEditable()) {
    setEditText(ToQ(t));
  } else {
    setCurrentIndex(findText(ToQ(t)));
  }
  quiet_ = false;
}

// ---------------------------------------------------------------------------

TMemo::TMemo(QWidget* parent) : TControlOf<QPlainTextEdit>(parent) {
  QObject::connect(this, &QPlainTextEdit::textChanged, this, [this] { Fire(OnChange); });
}

std::vector<std::string> TMemo::Lines() const {
  std::vector<std::string> out;
  if (document()->isEmpty()) return out;
  for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) out.push_back(FromQ(b.text()));
  return out;
}

int TMemo::LineCount() const { return document()->isEmpty() ? 0 : document()->blockCount(); }

void TMemo::Add(const std::string& line) { appendPlainText(ToQ(line)); }

void TMemo::Insert(int index, const std::string& line) {
  std::vector<std::string> lines = Lines();
  if (index < 0) index = 0;
  if (index > static_cast<int>(lines.size())) index = static_cast<int>(lines.size());
  lines.insert(lines.begin() + index, line);
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i) text += '\n';
    text += lines[i];
  }
  SetText(text);
}

// ---------------------------------------------------------------------------

TPanel::TPanel(QWidget* parent, const std::string& caption) : TControlOf<QFrame>(parent), caption_(caption) {
  SetBevelOuter(bvRaised);
  SetColor(clBtnFace);
}

void TPanel::SetCaption(const std::string& c) {
  caption_ = c;
  update();
}

void TPanel::SetBevelOuter(TBevelCut b) {
  switch (b) {
    case bvNone: setFrameStyle(QFrame::NoFrame); break;
    case bvLowered: setFrameStyle(QFrame::Panel | QFrame::Sunken); break;
    case bvRaised: setFrameStyle(QFrame::Panel | QFrame::Raised); break;
  }
  setLineWidth(1);
}

void TPanel::paintEvent(QPaintEvent* e) {
  QFrame::paintEvent(e);
  if (caption_.empty()) return;
  QPainter p(this);
  p.drawText(contentsRect(), Qt::AlignCenter, ToQ(caption_));
}

// ---------------------------------------------------------------------------

TScrollBar::TScrollBar(QWidget* parent, TScrollBarKind kind) : TControlOf<QScrollBar>(parent) {
  setOrientation(kind == sbHorizontal ? Qt::Horizontal : Qt::Vertical);
  setRange(0, 100);
  QObject::connect(this, &QScrollBar::valueChanged, this, [this] { Fire(OnChange); });
}

void TScrollBar::SetParams(int position, int min, int max) {
  if (max < min) max = min;
  setRange(min, max);
  setValue(position);
}

// ---------------------------------------------------------------------------

TRadioGroup::TRadioGroup(QWidget* parent, const std::string& caption) : TControlOf<QGroupBox>(parent) {
  SetCaption(caption);
  new QGridLayout(this);
}

void TRadioGroup::SetItems(const std::vector<std::string>& items) {
  for (QRadioButton* b : buttons_) delete b;
  buttons_.clear();
  for (const auto& s : items) {
    auto* b = new QRadioButton(ToQ(s), this);
    // clicked comes from the user only; setting the index stays quiet.
    QObject::connect(b, &QRadioButton::clicked, this, [this] { Fire(OnClick); });
    buttons_.push_back(b);
  }
  Layout();
}

void TRadioGroup::SetColumns(int columns) {
  columns_ = columns < 1 ? 1 : columns;
  Layout();
}

void TRadioGroup::Layout() {
  auto* grid = static_cast<QGridLayout*>(layout());
  int n = static_cast<int>(buttons_.size());
  int rows = (n + columns_ - 1) / columns_;
  for (int i = 0; i < n; ++i) {
    grid->removeWidget(buttons_[static_cast<size_t>(i)]);
    grid->addWidget(buttons_[static_cast<size_t>(i)], rows ? i % rows : 0, rows ? i / rows : 0);
  }
}

std::string TRadioGroup::Item(int i) const {
  QRadioButton* b = Button(i);
  return b ? FromQ(b->text()) : std::string();
}

QRadioButton* TRadioGroup::Button(int i) const {
  return i >= 0 && i < Count() ? buttons_[static_cast<size_t>(i)] : nullptr;
}

int TRadioGroup::ItemIndex() const {
  for (int i = 0; i < Count(); ++i)
    if (buttons_[static_cast<size_t>(i)]->isChecked()) return i;
  return -1;
}

void TRadioGroup::SetItemIndex(int i) {
  // Auto-exclusive buttons cannot all be cleared one by one.
  for (QRadioButton* b : buttons_) b->setAutoExclusive(false);
  for (int k = 0; k < Count(); ++k) buttons_[static_cast<size_t>(k)]->setChecked(k == i);
  for (QRadioButton* b : buttons_) b->setAutoExclusive(true);
}

// ---------------------------------------------------------------------------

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
}  // namespace

TMenuItem::TMenuItem(QObject* parent, QWidget* container) : QObject(parent), container_(container) {}

TMenuItem::TMenuItem(QObject* parent, QWidget* container, const std::string& caption)
    : QObject(parent), container_(container) {
  action_ = new QAction(this);
  QObject::connect(action_, &QAction::triggered, this, [this] { Click(); });
  SetCaption(caption);
  container_->addAction(action_);
}

void TMenuItem::SetCaption(const std::string& c) {
  caption_ = c;
  if (!action_) return;
  action_->setSeparator(c == "-");
  action_->setText(ToQ(c));
  if (menu_) menu_->setTitle(ToQ(c));
}

QMenu* TMenuItem::SubMenu() {
  if (!action_) return qobject_cast<QMenu*>(container_);
  if (!menu_) {
    menu_ = new QMenu(ToQ(caption_), container_);
    action_->setMenu(menu_);
  }
  return menu_;
}

TMenuItem* TMenuItem::Add(const std::string& caption, std::function<void()> onClick, const std::string& shortCut) {
  QWidget* host = action_ ? static_cast<QWidget*>(SubMenu()) : container_;
  auto* item = new TMenuItem(this, host, caption);
  item->OnClick = std::move(onClick);
  if (!shortCut.empty()) item->SetShortCut(shortCut);
  items_.push_back(item);
  return item;
}

TMenuItem* TMenuItem::Find(const std::string& caption) const {
  std::string want = WithoutAmpersands(caption);
  for (TMenuItem* i : items_)
    if (WithoutAmpersands(i->caption_) == want) return i;
  return nullptr;
}

void TMenuItem::Clear() {
  for (TMenuItem* i : items_) {
    if (i->action_) i->container_->removeAction(i->action_);
    delete i;
  }
  items_.clear();
}

std::string TMenuItem::ShortCut() const {
  return action_ ? FromQ(action_->shortcut().toString(QKeySequence::PortableText)) : std::string();
}

void TMenuItem::SetShortCut(const std::string& keys) {
  if (!action_) return;
  action_->setShortcut(QKeySequence(ToQ(keys == "Del" ? std::string("Delete") : keys)));
  // Short cuts work wherever the window that holds the menu is active.
  action_->setShortcutContext(Qt::WindowShortcut);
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

void TMenuItem::Click() { Fire(OnClick); }

TMainMenu::TMainMenu(QObject* owner) : QObject(owner) {
  bar_ = new QMenuBar;
  bar_->setNativeMenuBar(false);
  root_ = new TMenuItem(this, bar_);
}

TMainMenu::~TMainMenu() {
  delete root_;
  if (bar_ && !bar_->parent()) delete bar_.data();
}

TPopupMenu::TPopupMenu(QObject* owner) : QObject(owner) {
  menu_ = new QMenu;
  root_ = new TMenuItem(this, menu_);
  QObject::connect(menu_, &QMenu::aboutToShow, this, [this] { Fire(OnPopup); });
}

TPopupMenu::~TPopupMenu() {
  delete root_;
  delete menu_.data();
}

void TPopupMenu::Popup(int x, int y) {
  if (menu_) menu_->popup(QPoint(x, y));
}

}  // namespace qx
