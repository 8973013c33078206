/*
 * Gives the view editors their ready-made controls, value queries and layout arithmetic. The
 * functions that make a control parent it to the widget or form they are given, and the placing
 * functions work from its current size, so they must run again when that size changes. Two pieces
 * go on acting after the call that made them: the delete target, which a timer releases, and the
 * time panel's follower, which repeats the placement at each resize of the page. BindScaleEdit
 * likewise leaves a handler behind that calls the caller's functions at later changes, so whatever
 * those functions refer to must live as long as the edit.
 */
#include "shell/views/view_editor_common.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEvent>
#include <QMimeData>
#include <algorithm>

#include "controls/number_box.h"
#include "engine/forms/forms_environment.h"
#include "engine/forms/variable_transformations_dialog.h"
#include "engine/lists_tree.h"
#include "engine/name_tables.h"
#include "engine/variable.h"
#include "platform/ui/desktop.h"

namespace qx::shell {

namespace eng = qx::engine;

namespace {

// Places the time panel again whenever its page changes size: a page of a
// tab that does not show yet takes its size only when the tab first shows.
class TTimePanelFollower : public QObject {
 public:
  // The panel is the parent, so the follower goes when the panel goes, and Qt then drops the event
  // filter from the page.
  TTimePanelFollower(eng::TTimeForm& panel, QWidget& page) : QObject(&panel), panel_(panel), page_(page) {
    page.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &page_ && event->type() == QEvent::Resize) PlaceTimePanel(panel_, page_);
    // False lets the page handle its own events, the resize included.
    return false;
  }

 private:
  eng::TTimeForm& panel_;
  QWidget& page_;
};
}  // namespace

TDeleteTarget::TDeleteTarget(QWidget* parent) : skin::ToxGraphicButton(parent) {
  SetButtonType(skin::oxbToggle);
  SetGroup(kDeleteTargetGroup);
  // The timer's release leaves the group with nothing pressed, so the group has to allow that.
  SetGroupAllowNoSel(true);
  SetHint("Drop items here to delete.");
  SetCaption("Delete");
  SetTextX(0);
  SetTextY(0);
  Timer = new qx::TTimer(this, "Timer1");
  Timer->SetInterval(1000);
  Timer->SetEnabled(false);
  // The tick switches its own timer off, so one press gives one release.
  Timer->OnTimer = [this] {
    SetValue(false);
    Timer->SetEnabled(false);
  };
  OnClick = [this] { Press(); };
  // Each drag-over presses again, so a button that the tick released during a long hover goes down
  // at the next move.
  OnDragOver = [this](const qx::TDragSource&, bool& accept) {
    Press();
    accept = true;
  };
  OnDragDrop = [this](const qx::TDragSource& source) {
    if (OnDrop) OnDrop(source);
  };
}

void TDeleteTarget::Press() {
  SetValue(true);
  Timer->SetEnabled(true);
}

skin::ToxGraphicButton* NewCommandButton(QWidget* parent, const std::string& caption) {
  auto* b = new skin::ToxGraphicButton(parent);
  b->SetCaption(caption);
  b->SetTextX(0);
  b->SetTextY(0);
  return b;
}

skin::ToxGraphicButton* NewToggleButton(QWidget* parent, const std::string& caption, int group) {
  auto* b = NewCommandButton(parent, caption);
  b->SetButtonType(skin::oxbToggle);
  b->SetGroup(group);
  return b;
}

bool AskInteger(const std::string& caption, const std::string& prompt, const std::string& def, int& out) {
  std::string text = def;
  if (!qx::InputNumber(caption, prompt, text, qx::TNumberKind::Integer)) return false;
  // Spaces around the number are cut before it is read. The caller gets the same false for a
  // cancelled query and for unreadable text.
  return qx::TryStrToInt(qx::Trim(text), out);
}

bool AskReal(const std::string& caption, const std::string& prompt, const std::string& def, double& out) {
  std::string text = def;
  if (!qx::InputNumber(caption, prompt, text, qx::TNumberKind::Real)) return false;
  return qx::TryStrToFloat(qx::Trim(text), out);
}

eng::VariableObjectX* VariableOfNode(const eng::ListNode* node) {
  if (node == nullptr || node->Entry() == nullptr) return nullptr;
  eng::BasicObject* item = node->Entry()->Item;
  // The type code is tested first because static_cast checks nothing itself.
  return (item != nullptr && item->TypeCode == eng::ObjectType::Variable) ? static_cast<eng::VariableObjectX*>(item)
                                                                            : nullptr;
}

qx::TListBox* NewLineStyleList(QWidget* parent) {
  auto* list = new qx::TListBox(parent);
  list->SetItems({"Default", "Solid", "Dash", "Dot", "DashDot", "DashDotDot"});
  return list;
}

qx::TColorGrid* NewLineColorGrid(QWidget* parent) {
  std::array<qx::TColor, 16> colors{};
  for (int i = 0; i < 16; ++i) {
    // The table is asked with indexes from 1: cell 0 shows colour 1 and cell 15 shows colour 16.
    const eng::RgbColor rgb = eng::ColorOfIndex(i + 1);
    // Red goes in the lowest byte: red 255, green 128, blue 0 gives 255 + 128 * 256 = 33023.
    colors[static_cast<size_t>(i)] = static_cast<qx::TColor>(rgb.Red | (rgb.Green << 8) | (rgb.Blue << 16));
  }
  auto* grid = new qx::TColorGrid(parent);
  grid->SetColors(colors);
  grid->SetLayout(8, 2);
  grid->SetHint("|The color chosen here is used for line graphs.");
  return grid;
}

eng::TVarTransForm* AskTransforms(const eng::ListObject& first) {
  eng::TVarTransForm* dlg = eng::VarTransForm();
  dlg->TimeTransform = first.TimeTransform;
  dlg->ScaleTransform = first.ScaleTransform;
  dlg->BaseTransform = first.BaseTransform;
  // Unlike the transformations, the lag is not taken from the object; it starts at 0 each time.
  dlg->Lag = 0;
  dlg->Execute();
  return dlg;
}

void ViewEditorKeyDown(qx::TForm& form, int& key) {
  if (key == Qt::Key_Escape) {
    // Escape ends the dialog with the OK result, so a caller cannot tell it from a confirmed
    // close.
    form.SetModalResult(qx::mrOk);
    key = 0;
  } else if (key == Qt::Key_F1) {
    eng::ShowHelpWindow();
    key = 0;
  }
}

qx::TPopupMenu* AddHelpPopup(qx::TForm& form) {
  auto* menu = new qx::TPopupMenu(&form);
  menu->Items()->Add(
      "Help", [] { eng::ShowHelpWindow(); }, "F1");
  form.PopupMenu = menu;
  return menu;
}

void CentreOnMainWindow(qx::TForm& form) {
  int left = 0, top = 0, width = qx::ScreenWidth(), height = qx::ScreenHeight();
  if (qx::TMainForm* main = qx::TMainForm::Current(); main != nullptr && main->isVisible()) {
    left = main->Left();
    top = main->Top();
    width = main->Width();
    height = main->Height();
  }
  // With the main window at 100 and 1000 wide, a form 400 wide goes to 100 + 300 = 400. A wider
  // form sticks out equally on both sides.
  form.SetBounds(left + (width - form.Width()) / 2, top + (height - form.Height()) / 2, form.Width(), form.Height());
}

void PlaceListAndPages(qx::TForm& form, QWidget& list, QWidget& pages) {
  const int w = form.ClientWidth(), h = form.ClientHeight();
  // With a client height of 500 the pages start at 258 and are 238 high, and the list runs from 34
  // to 254. Below a height of 362 the top stays at 120 and the pages shrink instead.
  const int pagesTop = std::max(120, h - 4 - 238);
  pages.setGeometry(4, pagesTop, std::max(0, w - 8), std::max(0, h - 4 - pagesTop));
  list.setGeometry(4, 34, std::max(0, w - 8), std::max(40, pagesTop - 38));
}

void PlaceTimePanel(eng::TTimeForm& panel, QWidget& page) {
  panel.setGeometry(10, 0, std::max(100, page.width() / 2), std::max(100, page.height()));
  // The follower calls this function at every resize, so without this search each resize would add
  // another follower.
  for (QObject* child : panel.children())
    if (dynamic_cast<TTimePanelFollower*>(child) != nullptr) return;
  new TTimePanelFollower(panel, page);
}

void BindScaleEdit(qx::TEdit& edit, std::function<bool()> storing, std::function<void(double)> store) {
  edit.OnChange = [&edit, storing = std::move(storing), store = std::move(store)] {
    // Asked at each change, not once at binding, so the caller can fill the edit itself without
    // storing anything.
    if (!storing()) return;
    double value = 0.0;
    // The text is judged while it is being typed: a lone minus sign turns the edit red, and the
    // last stored value stays until a number can be read.
    if (qx::TryStrToFloat(qx::Trim(edit.Text()), value)) {
      edit.SetColor(qx::clWhite);
      store(value);
    } else {
      edit.SetColor(qx::RGBColor(255, 0, 0));
    }
  };
}

}  // namespace qx::shell
