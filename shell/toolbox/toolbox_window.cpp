/*
 * Puts a window around TToolBox and connects it to the rest of the shell. Clicks go from the
 * controls to box_, which keeps the state; box_ calls back through TToolBoxUi, and the form then
 * reads lights, highlights and enabled flags from box_ and repaints. LayOut places the controls
 * for the dock mode and runs again on each resize. KeepHidden in box_ and minimisedAway_ in the
 * form together decide whether other windows may bring the tool box back. TToolBoxServices and
 * TToolBoxWindows pass the shell's requests on to the one global form.
 */
#include "shell/toolbox/toolbox_window.h"

#include "shell/dialogs/style_dialog.h"

#include <algorithm>

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QSignalBlocker>

#include "controls/number_box.h"
#include "engine/forms/forms_environment.h"
#include "engine/forms/model_editor.h"
#include "engine/forms/object_picker.h"
#include "engine/log_switch.h"
#include "engine/object_registry.h"
#include "logclient/tracer.h"
#include "platform/core/text.h"
#include "platform/ui/application.h"
#include "platform/ui/message_boxes.h"
#include "shell/main_window/main_window.h"
#include "shell/main_window/main_window_logic.h"
#include "shell/start_menu/start_menu_window.h"
#include "shell/startup/program_start.h"
#include "shell/startup/startup.h"
#include "shell/toolbox/busy_rule.h"
#include "shell/toolbox/solution_log.h"
#include "shell/toolbox/toolbox_pictures.h"
#include "shell/views/redraw.h"

namespace qx::shell {

using engine::BasicObject;

namespace {

constexpr int kButton = 24;  // graphic buttons are 24 x 24
constexpr int kStripHeight = 18;

qx::TGlobalForm<TMessCtrForm> g_messageCenter;
qx::TGlobalForm<TToolBoxForm> g_toolBoxForm;

// Entry spans of a strip: each entry is its text width + 10 pixels wide,
// from x = 1.
struct Span {
  // Half open: right is the first pixel of the next entry, so a point on the border belongs to one
  // entry only.
  int left, right;
};
// Painting and hit testing both measure here, so a click lands on the entry drawn under it. Texts
// 30 and 40 pixels wide give 1 to 41 and 41 to 91.
std::vector<Span> StripSpans(qx::TCanvas& canvas, const std::vector<engine::ListNode*>& entries) {
  std::vector<Span> spans;
  int x = 1;
  for (engine::ListNode* node : entries) {
    // A node without an item still gets a span, with empty text, so that span i stays the span of
    // entry i.
    const BasicObject* item = node->Entry() != nullptr ? node->Entry()->Item : nullptr;
    const int w = canvas.TextWidth(item != nullptr ? item->Description : std::string()) + 10;
    spans.push_back({x, x + w});
    x += w;
  }
  return spans;
}

}  // namespace

TToolBoxForm* ToolBoxForm() { return g_toolBoxForm.Get(); }
bool ToolBoxFormExists() { return g_toolBoxForm.Exists(); }

// Makes one more tool box as a child of the main window, so without a main window the result is
// nullptr. The false keeps it from taking over the solution log's single OnInsert hook: its log
// shows the lines present when it was made.
TToolBoxForm* NewFurtherToolBox() {
  if (qx::TMainForm::Current() == nullptr) return nullptr;
  auto* box = new TToolBoxForm(false);
  box->SetFormStyle(qx::fsMDIChild);
  // Without this the floating branch of LayOut would move the box back to its computed place at
  // each resize.
  box->KeepsItsPlace = true;
  box->Box().DockMode = 2;
  box->LayOut();
  box->SetBounds(0, 400, 320, 80);
  box->Show();
  return box;
}

// box_ receives this form as its TToolBoxUi, so its callbacks land in the overrides below.
// LightsChanged and LayOut use nearly all the controls through their pointers, which is why both
// come last.
TToolBoxForm::TToolBoxForm(bool logGrows) : qx::TForm(qx::fsStayOnTop), box_(this), logGrows_(logGrows) {
  SetCaption("Tool Box");
  SetOverWindowsBroughtForward(true);
  // Its hints show while another window (a view) is the active one.
  setAttribute(Qt::WA_AlwaysShowToolTips);
  QWidget* c = Client();
  SolveBtn = MakeSolveButton("solve", [this] { box_.SolveButtonClick(TSolveButton::Lines); });
  BitBtn7 = MakeSolveButton("lines", [this] { box_.SolveButtonClick(TSolveButton::Lines2); });
  BitBtn3 = MakeSolveButton("dots", [this] { box_.SolveButtonClick(TSolveButton::Dots); });
  BitBtn6 = MakeSolveButton("linesdots", [this] { box_.SolveButtonClick(TSolveButton::LinesAndDots); });
  ResetBtn = MakeButton("reset", "Reset to Base Values (shift = pen up, ctrl = from file)",
                        [this] { box_.ResetButtonClick(); });
  YYButton = MakeButton("base", "Store Current Values as Base (ctrl = to file)", [this] { box_.StoreBaseButtonClick(); });
  ClearBtn = MakeButton("clear", "Clear Screen (ctrl = reset graphics)", [this] { box_.ClearButtonClick(); });
  BitBtn1 = MakeButton("experiments", "Experiments (ctrl = new experiment)", [this] { box_.ExperimentsButtonClick(); });
  BitBtn2 = MakeButton("variables", "Variables", [this] { box_.VariablesButtonClick(); });
  UpBtn = MakeButton("up", "", [this] { box_.UpButtonClick(); });
  DownBtn = MakeButton("down", "", [this] { box_.DownButtonClick(); });
  // Matches the initial state of box_, where stepping is off; UpDownChanged enables both buttons
  // once box_ allows it.
  UpBtn->SetEnabled(false);
  DownBtn->SetEnabled(false);

  Panel1 = new qx::TPanel(c);
  Panel1->SetBevelOuter(qx::bvLowered);
  PaintBox1 = new qx::TPaintBox(Panel1);
  PaintBox1->OnPaint = [this] { PaintStrip(false); };
  PaintBox1->OnMouseDown = [this](Qt::MouseButton, Qt::KeyboardModifiers, int x, int) {
    box_.VariableStripClick(StripIndexAt(false, x));
  };
  PaintBox1->OnMouseMove = [this](Qt::MouseButtons, Qt::KeyboardModifiers, int x, int) {
    Hints1->SetCaption("");
    Hints1->SetCaption(box_.StripHint(false, StripIndexAt(false, x)));
  };
  // Without tracking, Qt reports mouse moves only while a button is held, and the hint line would
  // not follow the pointer.
  PaintBox1->setMouseTracking(true);
  Panel3 = new qx::TPanel(c);
  Panel3->SetBevelOuter(qx::bvLowered);
  PaintBox2 = new qx::TPaintBox(Panel3);
  PaintBox2->OnPaint = [this] { PaintStrip(true); };
  PaintBox2->OnMouseDown = [this](Qt::MouseButton, Qt::KeyboardModifiers, int x, int) {
    box_.ExperimentStripClick(StripIndexAt(true, x));
  };
  PaintBox2->OnMouseMove = [this](Qt::MouseButtons, Qt::KeyboardModifiers, int x, int) {
    Hints1->SetCaption("");
    Hints1->SetCaption(box_.StripHint(true, StripIndexAt(true, x)));
  };
  PaintBox2->setMouseTracking(true);
  Hints1 = new qx::TLabel(c);

  Memo1 = new qx::TMemo(c);
  Memo1->SetHint("Model Solution Log");
  Memo1->setReadOnly(true);
  Memo1->SetWordWrap(false);
  // The tool box has one pop-up menu: the right button on the log opens it
  // too, and no menu of the log's own.
  Memo1->setContextMenuPolicy(Qt::NoContextMenu);
  // Going backwards and inserting at the top keeps the order: for A, B, C the inserts run C, B, A
  // and the memo reads A, B, C. Later lines also enter at the top.
  for (auto it = SolutionLogMemo().Lines().rbegin(); it != SolutionLogMemo().Lines().rend(); ++it)
    Memo1->Insert(0, *it);
  if (logGrows_) SolutionLogMemo().OnInsert = [this](const std::string& line) { Memo1->Insert(0, line); };
  OpenBtn = MakeButton("open", "Expand Model Solution Log", [this] { OpenMessageCenter(); });

  SpinEdit1 = new qx::TSpinEdit(c);
  // The field takes any number; the tool box's clamp decides what is kept.
  SpinEdit1->SetRange(-1000000000, 1000000000);
  SpinEdit1->OnChange = [this] { box_.ModelDateChanged(SpinEdit1->Value()); };
  // A date the model has room for is taken as typed, so the views' date
  // marks follow the keys; any other waits until the user enters it, and
  // is clamped then with its message.
  SpinEdit1->TakesAsTyped = [](int date) {
    std::string message;
    // Both tests are needed: the clamp must return the date unchanged and have nothing to say
    // about it. The message is local, so typing shows none.
    return ClampModelDate(date, message) == date && message.empty();
  };

  for (auto& light : Lights) light = new qx::TLabel(c);
  PaintBox3 = new qx::TPaintBox(c);
  PaintBox3->OnPaint = [this] { PaintSignal(); };
  PaintBox3->OnMouseDown = [this](Qt::MouseButton button, Qt::KeyboardModifiers, int, int) {
    if (button == Qt::LeftButton) box_.SignalSquareClick();
  };

  Timer1 = new qx::TTimer(this, "ToolBoxTimer1");
  // The timer is also the state of the signal: PaintSignal shows magenta while it is enabled.
  Timer1->SetInterval(1000);
  Timer1->SetEnabled(false);
  Timer1->OnTimer = [this] {
    // Disabled before the repaint, as PaintSignal would otherwise draw the magenta square again.
    // This also makes the timer fire once per flash.
    Timer1->SetEnabled(false);
    PaintBox3->Repaint();
  };

  PopupMenu1 = new qx::TPopupMenu(this);
  DockScreens1 = PopupMenu1->Items()->Add("Docked to Multi-View Screens", [this] { SetDockMode(0); });
  DockBottom1 = PopupMenu1->Items()->Add("Docked to Screen Bottom", [this] { SetDockMode(1); });
  Floating1 = PopupMenu1->Items()->Add("Floating", [this] { SetDockMode(2); });
  PopupMenu1->Items()->Add("Hide", [this] { PutAway(); });
  OnShowHelp = [] { engine::ShowHelpWindow(); };
  PopupMenu1->Items()->Add("Help", [this] { ShowToolBoxHelp(); });
  // The window's context help (F1 in it, before the main window's help
  // item takes the key): the tool box's page, as the "Help" item.
  SetKeyPreview(true);
  OnKeyDown = [this](int& key, Qt::KeyboardModifiers shift) {
    // Only F1 on its own is taken; with Shift, Ctrl or Alt held the key passes through unchanged.
    if (key != Qt::Key_F1 || (shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) return;
    key = 0;
    ShowToolBoxHelp();
  };
  PopupMenu = PopupMenu1;

  // A stored mode outside 0 to 2, such as 5, becomes 2 (floating). The mode is set directly, not
  // through SetDockMode, so building the form does not make the main window recalculate its view
  // area.
  box_.DockMode = SetupSettings.ToolBar >= 0 && SetupSettings.ToolBar <= 2 ? SetupSettings.ToolBar : 2;
  DockScreens1->SetChecked(box_.DockMode == 0);
  DockBottom1->SetChecked(box_.DockMode == 1);
  Floating1->SetChecked(box_.DockMode == 2);
  LightsChanged();
  LayOut();
}

TToolBoxForm::~TToolBoxForm() {
  // The hook captures this form and would write to a destroyed memo if it stayed. A further tool
  // box leaves the hook alone, since it did not set it.
  if (logGrows_) SolutionLogMemo().OnInsert = nullptr;
}

// Makes a button with its picture, hint and command. Its size is set here, while its place comes
// from LayOut, which also shrinks OpenBtn to 16 x 16.
skin::ToxGraphicButton* TToolBoxForm::MakeButton(const std::string& picture, const std::string& hint,
                                                 std::function<void()> onClick) {
  auto* b = new skin::ToxGraphicButton(Client());
  b->SetPictureUp(ToolBoxPicture(picture));
  b->SetPictureX(0);
  b->SetPictureY(0);
  b->SetHint(hint);
  b->OnClick = std::move(onClick);
  b->resize(kButton, kButton);
  return b;
}

// Like MakeButton, but ToxButton keeps its picture in an inner part, so the picture goes there and
// the hint goes to both.
skin::ToxButton* TToolBoxForm::MakeSolveButton(const std::string& picture, std::function<void()> onClick) {
  const std::string hint = "Solve Model (shift = pen up)";
  auto* b = new skin::ToxButton(Client());
  b->Inner().SetPictureUp(ToolBoxPicture(picture));
  b->Inner().SetPictureX(0);
  b->Inner().SetPictureY(0);
  b->Inner().SetHint(hint);
  b->SetHint(hint);
  b->OnClick = std::move(onClick);
  b->resize(kButton, kButton);
  return b;
}

// Uses the same label as the strips' hints, so the next mouse move over a strip replaces this
// text.
void TToolBoxForm::SetHint(const std::string& text) { Hints1->SetCaption(text); }

void TToolBoxForm::ShowToolBoxHelp() {
  // The page is set before the hook runs, so that whatever shows the help finds it.
  HelpPage = "ToolBox.htm";
  if (OnShowHelp) OnShowHelp();
}

// ---- layout ---------------------------------------------------------------------------------

void TToolBoxForm::SetDockMode(std::int32_t mode) {
  // Stored first because LayOut reads the mode from box_. The view area is recalculated only after
  // the window has its new bounds; OnRecalcViewArea, when set, replaces the main window's own
  // calculation.
  box_.DockMode = mode;
  LayOut();
  if (OnRecalcViewArea)
    OnRecalcViewArea();
  else if (TRtgForm* main = RtgForm())
    main->RecalcViewArea();
  DockScreens1->SetChecked(mode == 0);
  DockBottom1->SetChecked(mode == 1);
  Floating1->SetChecked(mode == 2);
}

void TToolBoxForm::DoResize() {
  qx::TForm::DoResize();
  LayOut();
}

void TToolBoxForm::LayOut() {
  // Changing bounds or border below can resize the form, and DoResize calls LayOut again. The flag
  // stops that recursion, so each path out of the work below must clear it.
  if (layingOut_) return;
  layingOut_ = true;
  qx::TForm* main = qx::TMainForm::Current();
  // Without a main window the layout assumes one of 800 x 600 at the origin.
  const int mainLeft = main != nullptr ? main->Left() : 0;
  const int mainTop = main != nullptr ? main->Top() : 0;
  const int mainWidth = main != nullptr ? main->Width() : 800;
  const int mainHeight = main != nullptr ? main->Height() : 600;
  // Until a view area width is known, the main window's width less 4 stands in for it: 800 gives
  // 796.
  const int viewWidth = ViewAreaWidth > 0 ? ViewAreaWidth : mainWidth - 4;
  const QScreen* screen = QGuiApplication::primaryScreen();
  const int screenWidth = screen != nullptr ? screen->geometry().width() : 1024;
  const int screenHeight = screen != nullptr ? screen->geometry().height() : 768;

  int columnX = 0, columnY = 0, variablesX = 0;
  switch (box_.DockMode) {
    case 0: {
      SetBorderStyle(qx::bsNone);
      // Half the width left over beside the views also serves as the distance from the bottom. A
      // main window of 800 x 600 at the origin with 796 for the views gives margin 2, so the box
      // lies at (2, 550), 796 x 48.
      const int margin = (mainWidth - viewWidth) / 2;
      SetBounds(mainLeft + margin, mainTop + mainHeight - 48 - margin, viewWidth, 48);
      // Read after SetBounds, so the solve column starts in the middle of the new width.
      columnX = ClientWidth() / 2;
      if (engine::LogEnabled) {
        const int cw = main != nullptr ? main->ClientWidth() : 0;
        const int ch = main != nullptr ? main->ClientHeight() : 0;
        LogFile.WriteLine("RTG Client " + IntToStr(cw) + " x " + IntToStr(ch));
        LogFile.WriteLine("RTG Client " + IntToStr(ViewAreaWidth) + " x " + IntToStr(ViewAreaHeight));
        LogFile.WriteLine(IntToStr(Left()) + " " + IntToStr(Top()));
      }
      break;
    }
    case 1:
      SetBorderStyle(qx::bsNone);
      // 52 high for two rows of 24-pixel buttons; the strips' column and the right-hand buttons
      // are both moved in by 4.
      SetBounds(0, screenHeight - 52, screenWidth, 52);
      columnX = ClientWidth() / 2;
      variablesX = 4;
      break;
    default: {
      SetBorderStyle(qx::bsSingle);
      if (engine::CurrentProject) SetCaption(engine::CurrentProject.Base()->ShortName);
      const int left = (SetupSettings.ScreenW - viewWidth) / 2 + mainLeft;
      // A box that keeps its place is left where it is, and only its controls are laid out.
      if (!KeepsItsPlace) SetBounds(left, mainTop + mainHeight - 120 - left, viewWidth / 2, 120);
      // When floating, the solve column moves below the strips, at x 0, instead of to the middle.
      columnY = 48;
      break;
    }
  }
  // The client size is read only now, because the branches above change both bounds and border.
  const int w = ClientWidth();
  const int h = ClientHeight();
  const int rightInset = box_.DockMode == 1 ? 4 : 0;

  // The strips' column: experiments above variables, the strips between
  // them and the Up and Down buttons.
  BitBtn1->SetBounds(variablesX, 0, kButton, kButton);
  BitBtn2->SetBounds(variablesX, kButton, kButton, kButton);
  // Floating, Up and Down stand at the right edge. Docked, they end where the solve column begins:
  // width 800 puts them at 376 and the column at 400.
  const int upX = box_.DockMode == 2 ? w - kButton : w / 2 - kButton;
  UpBtn->SetBounds(upX, 0, kButton, kButton);
  DownBtn->SetBounds(upX, kButton, kButton, kButton);
  const int stripLeft = variablesX + kButton;
  // A narrow window would make the width negative; 0 hides the strip instead.
  const int stripWidth = std::max(0, upX - stripLeft);
  Panel3->SetBounds(stripLeft, 0, stripWidth, kStripHeight);
  PaintBox2->SetBounds(1, 1, std::max(0, stripWidth - 2), kStripHeight - 2);
  // The hint line fills the gap between the strips: 18 + 12 + 18 is 48, the height of the two
  // buttons beside them.
  Hints1->SetBounds(stripLeft, kStripHeight, stripWidth, 12);
  Panel1->SetBounds(stripLeft, kStripHeight + 12, stripWidth, kStripHeight);
  PaintBox1->SetBounds(1, 1, std::max(0, stripWidth - 2), kStripHeight - 2);

  // Clear at the right (at y 48 when floating), reset and store to its left.
  const int clearY = box_.DockMode == 2 ? 48 : 0;
  // Placed first, since store, reset and the date field take their positions from it. With width
  // 800 and no inset, clear is at 776, store at 752, reset at 728 and the field at 736, ending
  // level with clear.
  ClearBtn->SetBounds(w - kButton - rightInset, clearY, kButton, kButton);
  YYButton->SetBounds(ClearBtn->Left() - kButton, clearY, kButton, kButton);
  ResetBtn->SetBounds(YYButton->Left() - kButton, clearY, kButton, kButton);
  SpinEdit1->SetBounds(ClearBtn->Left() + kButton - 64, clearY + kButton, 64, 22);

  // The solve column, the lights and the signal square, then the log.
  SolveBtn->SetBounds(columnX, columnY, kButton, kButton);
  BitBtn7->SetBounds(columnX, columnY + kButton, kButton, kButton);
  BitBtn3->SetBounds(columnX + kButton, columnY, kButton, kButton);
  BitBtn6->SetBounds(columnX + kButton, columnY + kButton, kButton, kButton);
  // With the column at 400 the square starts at 452, the lamps below it at 452, 465 and 478, and
  // the log at 492, just clear of the last lamp.
  PaintBox3->SetBounds(columnX + 2 * kButton + 4, columnY, 24, 24);
  for (int i = 0; i < 3; ++i)
    Lights[static_cast<std::size_t>(i)]->SetBounds(columnX + 2 * kButton + 4 + 13 * i, columnY + 30, 12, 12);
  const int memoLeft = columnX + 2 * kButton + 32 + 12;
  // The log ends 2 pixels before whichever reaches further left, the reset button or the date
  // field.
  const int memoRight = std::min(ResetBtn->Left(), SpinEdit1->Left()) - 2;
  Memo1->SetBounds(memoLeft, columnY, std::max(0, memoRight - memoLeft), std::max(0, h - columnY));
  OpenBtn->SetBounds(Memo1->Left() + Memo1->Width() - 20, Memo1->Top() + Memo1->Height() - 16, 16, 16);
  // The button lies over the log's lower right corner, so it has to be above the memo to be seen
  // and clicked.
  OpenBtn->raise();
  layingOut_ = false;
}

// ---- strips -----------------------------------------------------------------------------------

int TToolBoxForm::StripIndexAt(bool experiments, int x) {
  // Measures with the canvas of the strip that is painted, so both use the same font. A point left
  // of x 1 or past the last entry gives -1, which the strip click handlers take as no entry.
  qx::TPaintBox* box = experiments ? PaintBox2 : PaintBox1;
  const auto spans = StripSpans(box->Canvas(), experiments ? box_.ExperimentEntries() : box_.VariableEntries());
  for (std::size_t i = 0; i < spans.size(); ++i)
    if (x >= spans[i].left && x < spans[i].right) return static_cast<int>(i);
  return -1;
}

void TToolBoxForm::PaintStrip(bool experiments) {
  qx::TPaintBox* paintBox = experiments ? PaintBox2 : PaintBox1;
  qx::TCanvas& canvas = paintBox->Canvas();
  const auto entries = experiments ? box_.ExperimentEntries() : box_.VariableEntries();
  const int selected = experiments ? box_.HighlightedExperiment() : box_.HighlightedVariable();
  canvas.Brush.Color = qx::clBtnFace;
  canvas.Brush.Style = qx::bsSolid;
  canvas.FillRect({0, 0, paintBox->width(), paintBox->height()});
  const auto spans = StripSpans(canvas, entries);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const BasicObject* item = entries[i]->Entry() != nullptr ? entries[i]->Entry()->Item : nullptr;
    if (static_cast<int>(i) == selected) {
      canvas.Brush.Color = qx::clWhite;
      canvas.FillRect({spans[i].left, 0, spans[i].right, 17});
    }
    // The clear brush lets the white of a selected entry show behind its text. Style and colour
    // are put back afterwards, so the next fill is solid again.
    canvas.Brush.Style = qx::bsClear;
    canvas.TextOut(spans[i].left + 5, experiments ? 0 : 1, item != nullptr ? item->Description : std::string());
    canvas.Brush.Style = qx::bsSolid;
    canvas.Brush.Color = qx::clBtnFace;
  }
}

// ---- signal square and lights ----------------------------------------------------------------

void TToolBoxForm::PaintSignal() {
  qx::TCanvas& canvas = PaintBox3->Canvas();
  canvas.Brush.Color = qx::clBlack;
  canvas.Brush.Style = qx::bsSolid;
  canvas.FillRect({0, 0, 24, 24});
  if (Timer1->Enabled()) {
    canvas.Brush.Color = qx::RGBColor(255, 0, 255);
    // One pixel less than the black fill each way, which leaves a black edge at the right and
    // bottom.
    canvas.FillRect({0, 0, 23, 23});
  }
}

// The XOR pen inverts what lies below, so drawing the same cross twice removes it; LightsChanged
// therefore repaints the square first. The pen returns to copy mode because the canvas is shared
// with other drawing.
void TToolBoxForm::MarkerCross(int x, int y) {
  qx::TCanvas& canvas = PaintBox3->Canvas();
  canvas.Pen.Color = qx::RGBColor(0, 255, 255);
  canvas.Pen.Style = qx::psDot;
  canvas.Pen.Mode = qx::pmXor;
  canvas.MoveTo(x, y - 1);
  canvas.LineTo(x, y + 2);
  canvas.MoveTo(x - 1, y);
  canvas.LineTo(x + 2, y);
  canvas.Pen.Mode = qx::pmCopy;
}

void TToolBoxForm::SignalFlashed() {
  // Enabled before the repaint, since PaintSignal looks at the timer to decide whether to draw
  // magenta.
  Timer1->SetEnabled(true);
  PaintBox3->Repaint();
}

void TToolBoxForm::LightsChanged() {
  for (std::size_t i = 0; i < 3; ++i) Lights[i]->setPixmap(LedImage(box_.Lights()[i]));
  switch (box_.LogColor()) {
    case TLogColor::Red: Memo1->SetColor(qx::RGBColor(255, 0, 0)); break;
    case TLogColor::Yellow: Memo1->SetColor(qx::RGBColor(255, 255, 0)); break;
    case TLogColor::Window: Memo1->SetColor(qx::clWindow); break;
  }
  PaintBox3->Repaint();
  MarkerCross(11, 11);
}

// ---- the rest of TToolBoxUi --------------------------------------------------------------------

TKeys TToolBoxForm::Keys() {
  // KeysOverride, when set, replaces the keyboard. Otherwise Qt is asked for the keys held at this
  // moment, not those of the last event it handled.
  if (KeysOverride) return *KeysOverride;
  const Qt::KeyboardModifiers m = QGuiApplication::queryKeyboardModifiers();
  return TKeys{(m & Qt::ShiftModifier) != 0, (m & Qt::ControlModifier) != 0};
}

void TToolBoxForm::UpDownChanged() {
  UpBtn->SetEnabled(box_.UpDownEnabled());
  DownBtn->SetEnabled(box_.UpDownEnabled());
}

void TToolBoxForm::SpinChanged(std::int32_t value) {
  // Holds back the field's signals while the value is set, so that showing a date does not start
  // ModelDateChanged again.
  const QSignalBlocker quiet(SpinEdit1);
  SpinEdit1->SetValue(value);
}

void TToolBoxForm::StripsChanged() {
  PaintBox1->Repaint();
  PaintBox2->Repaint();
}

bool TToolBoxForm::InputQuery(const std::string& caption, const std::string& prompt, std::string& value) {
  return qx::InputQuery(caption, prompt, value);
}

bool TToolBoxForm::InputNumber(const std::string& caption, const std::string& prompt, std::string& value) {
  return qx::InputNumber(caption, prompt, value, TNumberKind::Real);
}

BasicObject* TToolBoxForm::PickVariable() {
  return engine::PickObject(engine::ObjectType::Variable, 0, 0.0, 0.2, 0.65, 0.8);
}

BasicObject* TToolBoxForm::PickExperiment() { return engine::ChooseExperiment(); }

void TToolBoxForm::ShowConvergenceForm() {
  if (OnShowConvergenceForm)
    OnShowConvergenceForm();
  else
    engine::ShowConvergenceParameters();
}

void TToolBoxForm::OpenMessageCenter() {
  // The form is reused, so its memo is emptied and filled with a copy of the whole log each time.
  // Nothing here adds lines that arrive while it is open.
  TMessCtrForm* center = g_messageCenter.Get();
  center->Memo1()->Clear();
  for (const std::string& line : SolutionLogMemo().Lines()) center->Memo1()->Add(line);
  center->ShowModal();
}

// ---- life cycle ---------------------------------------------------------------------------------

void TToolBoxForm::PutAway() {
  box_.KeepHidden = true;
  Hide();
}

void TToolBoxForm::DoShow() {
  qx::TForm::DoShow();
  minimisedAway_ = false;
  // Rebuilt on each show, so the strips hold the experiments and variables of the project that is
  // current now.
  box_.BuildStrips();
  SolveBtn->setFocus();
}

void TToolBoxForm::DoActivate() {
  qx::TForm::DoActivate();
  // A tool box that becomes active is in use, so both reasons for leaving it away are dropped.
  box_.KeepHidden = false;
  minimisedAway_ = false;
}

// The low four bits of a system command belong to the window system, so they are masked off before
// comparing. Only the flag is set here; the event still goes on to the base class.
bool TToolBoxForm::event(QEvent* e) {
  // Minimised by the user (its own minimise box, its system menu, the
  // window manager's box or menu), it is put away: no dialog or view that
  // comes and goes brings it back, only the user does.
  if (e->type() == qx::TFrameEventTypes::SysCommand() && FormStyle() != qx::fsMDIChild &&
      (static_cast<qx::TSysCommandEvent*>(e)->Command & 0xFFF0) == qx::SC_MINIMIZE)
    minimisedAway_ = true;
  return qx::TForm::event(e);
}

void TToolBoxForm::changeEvent(QEvent* e) {
  qx::TForm::changeEvent(e);
  // As the window system has it: minimised, it is away (also where a window
  // manager took it down a second time after bringing it back with the main
  // window it had taken along); back on the screen (with the main window it
  // went along with), it is not.
  if (e->type() != QEvent::WindowStateChange || FormStyle() == qx::fsMDIChild) return;
  // Coming back counts only when the old state was minimised and the window is visible; other
  // changes of state, such as maximising, leave the flag as it was.
  if (isMinimized())
    minimisedAway_ = true;
  else if ((static_cast<QWindowStateChangeEvent*>(e)->oldState() & Qt::WindowMinimized) && isVisible())
    minimisedAway_ = false;
}

void TToolBoxForm::DoClose(qx::TCloseAction& action) {
  qx::TForm::DoClose(action);
  // Closing hides the global form and marks it as kept hidden, so it can be shown again later. A
  // child window keeps the close action the base class chose.
  if (FormStyle() != qx::fsMDIChild) {
    box_.KeepHidden = true;
    action = qx::caHide;
  }
}

// ---- the tool box's part of the shell windows ----------------------------------------------

void TToolBoxServices::LaunchLink(const std::string& link) { qx::OpenDocument(link); }

void TToolBoxServices::ShowDiscussion(const std::string& board, const std::string& group,
                                      const std::string& pageAddress, const std::string& pageTitle) {
  if (DiscussionGroupWindow) DiscussionGroupWindow(board, group, pageAddress, pageTitle);
}

void TToolBoxServices::ExitSequence() { CurrentShellWindowsHost().ViewBarExit(); }

void TToolBoxServices::ShowStyleDialog() { qx::shell::ShowStyleDialog(); }

// Only starts the restart: it shows the busy cursor and enables the main window's Timer3, whose
// handler does the rest. Without a main window nothing happens.
void TToolBoxServices::RestartProject() {
  TRtgForm* main = RtgForm();
  if (main == nullptr) return;
  qx::SetBusyCursor(true);
  main->Timer3->SetEnabled(true);
}

void TToolBoxWindows::CreateToolBox() {
  // Static because its address is handed to the host, which may call it long after this function
  // returns.
  static TToolBoxServices services;
  SetShellServicesHost(&services);
  TToolBoxForm* form = ToolBoxForm();
  // The tool box starts hidden and stays so until ShowToolBox or an activation clears the flag.
  form->Box().KeepHidden = true;
  form->Hide();
}

// Existence is tested first, so merely asking does not go through ToolBoxForm().
bool TToolBoxWindows::ToolBoxVisible() { return ToolBoxFormExists() && ToolBoxForm()->Visible(); }

// A tool box a window manager minimised is not on the screen: the buttons
// that show and hide it show it.
bool TToolBoxWindows::ToolBoxOnScreen() { return ToolBoxVisible() && !ToolBoxForm()->isMinimized(); }

// Hidden by its own command, or minimised by the user: the windows and
// buttons that show it unless it is kept hidden leave it away.
bool TToolBoxWindows::ToolBoxKeepHidden() {
  // A missing form counts as kept hidden, so callers need no test of their own.
  return !ToolBoxFormExists() || ToolBoxForm()->Box().KeepHidden || ToolBoxForm()->MinimisedAway();
}

// Unlike ToolBoxKeepHidden, this ignores a tool box that the user minimised.
bool TToolBoxWindows::ToolBoxHiddenByItsCommand() { return !ToolBoxFormExists() || ToolBoxForm()->Box().KeepHidden; }

void TToolBoxWindows::ShowToolBox() {
  // Cleared before the show; DoShow then drops the minimised mark and rebuilds the strips.
  ToolBoxForm()->Box().KeepHidden = false;
  ToolBoxForm()->Show();
}

void TToolBoxWindows::PutToolBoxAway() {
  if (ToolBoxFormExists()) ToolBoxForm()->PutAway();
}

void TToolBoxWindows::StoreSettings() {
  // The constructor reads this value back as its dock mode. Without a form the stored mode stays
  // as it is.
  if (ToolBoxFormExists()) SetupSettings.ToolBar = ToolBoxForm()->Box().DockMode;
}

// Goes through SetDockMode so that the menu's check marks and the view area follow the change.
void TToolBoxWindows::MakeToolBoxFloating() { ToolBoxForm()->SetDockMode(2); }

// The shell:: prefix matters here and in the forwarders below: without it the name would find this
// member, which would call itself.
void TToolBoxWindows::SolutionLog(const std::string& msg) { shell::SolutionLog(msg); }

void TToolBoxWindows::ToolBoxHint(const std::string& text) {
  if (ToolBoxFormExists()) ToolBoxForm()->SetHint(text);
}

void TToolBoxWindows::CreateConvergenceForm() { engine::Cgt1Form(); }

void TToolBoxWindows::FlashSignal() { shell::FlashSignal(); }
void TToolBoxWindows::ShowModelDate() { shell::ShowModelDate(); }
void TToolBoxWindows::RedrawViews(bool lines, bool dots, bool all) { shell::RedrawViews(lines, dots, all); }
void TToolBoxWindows::ObsUpdateViews(std::int32_t period, bool redrawAll) {
  shell::ObsUpdateViews(period, redrawAll);
}

}  // namespace qx::shell
