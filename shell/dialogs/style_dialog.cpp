/*
 * Builds and runs two modal dialogs whose radio groups store each choice as it is clicked, so the
 * values are in place before a button closes the form. On the style form OK only closes; on the
 * size form it moves the main window and the view bar to the stored rectangle. The size form notes
 * the tool bar setting and dock mode when shown, and puts them back when hidden with a result
 * other than mrOk. Both forms measure against one screen size, which can be pinned in place of the
 * real one.
 */
#include "shell/dialogs/style_dialog.h"

#include <algorithm>

#include "engine/forms/forms_environment.h"
#include "engine/forms/view_bar.h"
#include "engine/forms/project_manager.h"
#include "logclient/tracer.h"
#include "platform/ui/desktop.h"
#include "platform/ui/form_frame.h"
#include "shell/dialogs/dialog_parts.h"
#include "shell/main_window/main_window.h"
#include "shell/startup/startup.h"
#include "shell/toolbox/toolbox_window.h"
#include "shell/views/view_base.h"
#include "shell/views/view_editor_common.h"
#include "platform/ui/message_boxes.h"
#include "skin/windowed_button.h"

namespace qx::shell {

namespace eng = qx::engine;

namespace {

// Zero or less means not pinned; the accessors below then ask for the real screen.
int g_screenWidth = 0;
int g_screenHeight = 0;

// Both forms set this as their HelpPage on activation.
constexpr const char* kStyleHelpPage = "style.htm|Style";

// The height is fixed at 25. The handlers passed in capture the form, so the parent must belong to
// that form.
qx::skin::ToxButton* PlacedButton(QWidget* parent, const char* caption, int left, int top, int width,
                                  std::function<void()> onClick) {
  auto* b = DialogButton(parent, caption, std::move(onClick));
  b->setGeometry(left, top, width, 25);
  return b;
}

}  // namespace

// The style form takes its bounds in its constructor, so pin the size before that form is first
// made. The size form asks again on each click.
void SetDialogScreenSize(int width, int height) {
  g_screenWidth = width;
  g_screenHeight = height;
}
// Width and height fall back separately: pinned to 1024 x 0, the width is 1024 and the height is
// the real screen's.
int DialogScreenWidth() { return g_screenWidth > 0 ? g_screenWidth : qx::ScreenWidth(); }
int DialogScreenHeight() { return g_screenHeight > 0 ? g_screenHeight : qx::ScreenHeight(); }

// ---- Style ----------------------------------------------------------------------------------

TStyleForm::TStyleForm() : TForm(qx::fsNormal) {
  SetCaption("Style");
  SetBorderStyle(qx::bsNone);
  QWidget* c = Client();
  Panel1 = new qx::TPanel(c, "");
  Panel1->setGeometry(0, 0, 360, 280);
  auto* title = new qx::TLabel(Panel1, "Style");
  title->setGeometry(16, 8, 200, 24);
  QFont f = title->font();
  f.setBold(true);
  f.setPointSize(14);
  title->setFont(f);

  RadioGroup1 = new qx::TRadioGroup(Panel1, "Line Width");
  RadioGroup1->SetItems({"Width 1", "Width 2", "Width 3"});
  RadioGroup1->setGeometry(16, 40, 104, 96);
  RadioGroup1->OnClick = [this] { RadioGroup1Click(); };
  RadioGroup2 = new qx::TRadioGroup(Panel1, "Graphics Background");
  RadioGroup2->SetItems({"Black", "White"});
  RadioGroup2->setGeometry(128, 40, 104, 96);
  RadioGroup2->OnClick = [this] { RadioGroup2Click(); };
  RadioGroup3 = new qx::TRadioGroup(Panel1, "Browser Background");
  RadioGroup3->SetItems({"Black", "White"});
  RadioGroup3->setGeometry(240, 40, 104, 96);
  RadioGroup3->OnClick = [this] { RadioGroup3Click(); };
  // Each group wide enough for its title, side by side; the panel around
  // them with the OK button in its middle.
  int x = 16;
  // With hints of 90, 130 and 120 the widths become 104, 138 and 128, the groups start at 16, 128
  // and 274, and x ends at 410.
  for (qx::TRadioGroup* g : {RadioGroup1, RadioGroup2, RadioGroup3}) {
    const int w = std::max(104, g->minimumSizeHint().width() + 8);
    g->setGeometry(x, 40, w, 96);
    x += w + 8;
  }
  // x already includes the 8 gap after the last group, so 8 more gives a right margin of 16, equal
  // to the left one. An x of 410 makes the panel 418 wide.
  Panel1->resize(std::max(360, x + 8), Panel1->height());
  // Made only after the resize, because its left edge comes from the final panel width: 360 gives
  // 140.
  oxButton1 = PlacedButton(Panel1, "OK", (Panel1->width() - 80) / 2, 236, 80, [this] { oxButton1Click(); });
  AddHelpPopup(*this);
  // Must come last, since it centres the panel by the width settled above.
  FormCreate();
}

// The form covers the whole screen and only the panel is centred: on 1024 x 768 a 360 x 280 panel
// lands at 332, 244.
void TStyleForm::FormCreate() {
  const int sw = DialogScreenWidth();
  const int sh = DialogScreenHeight();
  SetBounds(0, 0, sw, sh);
  Panel1->move((sw - Panel1->width()) / 2, (sh - Panel1->height()) / 2);
}

void TStyleForm::DoResize() {
  qx::TForm::DoResize();
  // The panel does not exist yet while the constructor sets the caption and border, and a resize
  // reported then would arrive here.
  if (Panel1 == nullptr) return;
  Panel1->move((ClientWidth() - Panel1->width()) / 2, (ClientHeight() - Panel1->height()) / 2);
}

void TStyleForm::DoActivate() {
  qx::TForm::DoActivate();
  FormActivate();
}

void TStyleForm::FormActivate() { HelpPage = kStyleHelpPage; }

// Items 0 to 2 stand for widths 1 to 3; with nothing selected the width stays as it was.
void TStyleForm::RadioGroup1Click() {
  const int i = RadioGroup1->ItemIndex();
  if (i >= 0) GraphPenWidth = i + 1;
}

// The stored values do not follow the item order: the first item stores 2 and the second 1.
void TStyleForm::RadioGroup2Click() {
  switch (RadioGroup2->ItemIndex()) {
    case 0: GraphBackground = 2; break;  // "Black"
    case 1: GraphBackground = 1; break;  // "White"
    default: break;
  }
}

// Unlike the graph background, the stored value here equals the item index.
void TStyleForm::RadioGroup3Click() {
  switch (RadioGroup3->ItemIndex()) {
    case 0: SetupSettings.BlackWhite = 0; break;
    case 1: SetupSettings.BlackWhite = 1; break;
    default: break;
  }
}

// Nothing is left to apply, as each click has already stored its value.
void TStyleForm::oxButton1Click() { SetModalResult(qx::mrOk); }

void TStyleForm::Help1Click() { eng::ShowHelpWindow(); }

// ---- Default Size ---------------------------------------------------------------------------

TSize2Form::TSize2Form() : TForm(qx::fsNormal) {
  SetCaption("Default Size");
  SetBorderStyle(qx::bsDialog);
  SetClientSize(482, 330);
  QWidget* c = Client();

  RadioGroup1 = new qx::TRadioGroup(c, "Basic Size");
  RadioGroup1->SetItems({"Full Screen", "1024 x 768", "800 x 600", "640 x 480", "520 x 390", "400 x 300"});
  RadioGroup1->setGeometry(8, 8, 140, 170);
  RadioGroup1->OnClick = [this] { RadioGroup1Click(); };
  RadioGroup2 = new qx::TRadioGroup(c, "Background");
  RadioGroup2->SetItems({"Full Screen", "Basic Size"});
  // Wide enough for "Bottom of Screen" beside its radio circle.
  RadioGroup2->setGeometry(156, 8, 170, 72);
  RadioGroup2->OnClick = [this] { RadioGroup2Click(); };
  RadioGroup3 = new qx::TRadioGroup(c, "ToolBar");
  RadioGroup3->SetItems({"Bottom of Form", "Bottom of Screen", "Float"});
  RadioGroup3->setGeometry(156, 86, 170, 92);
  RadioGroup3->OnClick = [this] { RadioGroup3Click(); };

  GroupBox1 = new qx::TPanel(c, "");
  GroupBox1->setGeometry(334, 8, 140, 212);
  auto* alignTitle = new qx::TLabel(GroupBox1, "Alignment");
  alignTitle->setGeometry(8, 2, 120, 16);
  RadioGroup4 = new qx::TRadioGroup(GroupBox1, "Horizontal");
  RadioGroup4->SetItems({"Left", "Center", "Right"});
  RadioGroup4->setGeometry(8, 20, 124, 92);
  RadioGroup4->OnClick = [this] { RadioGroup4Click(); };
  RadioGroup6 = new qx::TRadioGroup(GroupBox1, "Vertical");
  RadioGroup6->SetItems({"Top", "Center", "Bottom"});
  RadioGroup6->setGeometry(8, 114, 124, 92);
  RadioGroup6->OnClick = [this] { RadioGroup6Click(); };

  oxButton1 = PlacedButton(c, "Project Restart", 8, 290, 120, [this] { oxButton1Click(); });
  oxButton2 = PlacedButton(c, "OK", 136, 290, 90, [this] { oxButton2Click(); });
  oxButton3 = PlacedButton(c, "Restore Default", 234, 290, 120, [this] { oxButton3Click(); });
  oxButton4 = PlacedButton(c, "Cancel", 392, 290, 82, [this] { oxButton4Click(); });
  AddHelpPopup(*this);
}

void TSize2Form::DoActivate() {
  qx::TForm::DoActivate();
  FormActivate();
}

void TSize2Form::DoShow() {
  qx::TForm::DoShow();
  toolBarAtShow_ = SetupSettings.ToolBar;
  // -1 records that there was no tool box at showing, which tells DoHide to leave the docking
  // alone.
  dockModeAtShow_ = ToolBoxFormExists() ? ToolBoxForm()->Box().DockMode : -1;
}

void TSize2Form::DoHide() {
  // Left by "Cancel", Escape or its close box: the tool box the "ToolBar"
  // choice docked at once goes back where it was.
  if (ModalResult() != qx::mrOk) {
    SetupSettings.ToolBar = toolBarAtShow_;
    // A tool box may have been made or destroyed while the dialog was up, so its existence is
    // checked again; an unchanged mode is not set a second time.
    if (dockModeAtShow_ >= 0 && ToolBoxFormExists() && ToolBoxForm()->Box().DockMode != dockModeAtShow_)
      ToolBoxForm()->SetDockMode(dockModeAtShow_);
  }
  qx::TForm::DoHide();
}

void TSize2Form::FormActivate() {
  HelpPage = kStyleHelpPage;
  // Alignment is offered only after a basic size has been picked, so each activation hides it
  // until RadioGroup1Click shows it.
  GroupBox1->setVisible(false);
  RadioGroup2->SetItemIndex(SetupSettings.SplashF);
  // The selection comes from the tool box's actual dock mode, not the stored setting; without a
  // tool box it is left alone.
  if (TToolBoxForm* box = ToolBoxFormExists() ? ToolBoxForm() : nullptr)
    RadioGroup3->SetItemIndex(box->Box().DockMode);
}

// An alignment offset depends on the window size, so a new size starts again at the top left.
// Selecting an item through code does not run its handler, so the offsets are zeroed here as well.
// Picking "800 x 600" stores 800, 600 and offsets 0, 0.
void TSize2Form::RadioGroup1Click() {
  static constexpr int kSizes[][2] = {{0, 0}, {1024, 768}, {800, 600}, {640, 480}, {520, 390}, {400, 300}};
  const int i = RadioGroup1->ItemIndex();
  if (i < 0 || i > 5) return;
  RadioGroup4->SetItemIndex(0);
  SetupSettings.ScreenL = 0;
  RadioGroup6->SetItemIndex(0);
  SetupSettings.ScreenT = 0;
  // Item 0 takes the dialog screen's size; its 0, 0 row only keeps the table in step with the
  // items.
  SetupSettings.ScreenW = i == 0 ? DialogScreenWidth() : kSizes[i][0];
  SetupSettings.ScreenH = i == 0 ? DialogScreenHeight() : kSizes[i][1];
  GroupBox1->setVisible(true);
}

// Uses the width stored by the last size pick: 800 on a 1024 wide screen gives 0, 112 or 224.
void TSize2Form::RadioGroup4Click() {
  switch (RadioGroup4->ItemIndex()) {
    case 0: SetupSettings.ScreenL = 0; break;
    case 1: SetupSettings.ScreenL = (DialogScreenWidth() - SetupSettings.ScreenW) / 2; break;
    case 2: SetupSettings.ScreenL = DialogScreenWidth() - SetupSettings.ScreenW; break;
    default: break;
  }
}

// The same calculation for the height: 600 on a 768 high screen gives 0, 84 or 168.
void TSize2Form::RadioGroup6Click() {
  switch (RadioGroup6->ItemIndex()) {
    case 0: SetupSettings.ScreenT = 0; break;
    case 1: SetupSettings.ScreenT = (DialogScreenHeight() - SetupSettings.ScreenH) / 2; break;
    case 2: SetupSettings.ScreenT = DialogScreenHeight() - SetupSettings.ScreenH; break;
    default: break;
  }
}

// Item 0 stores the full screen as the backdrop rectangle. Item 1 stores only the flag and leaves
// the rectangle alone; oxButton2Click tests the flag first.
void TSize2Form::RadioGroup2Click() {
  const int i = RadioGroup2->ItemIndex();
  if (i < 0) return;
  SetupSettings.SplashF = i;
  if (i == 0) {
    SetupSettings.SplashL = 0;
    SetupSettings.SplashT = 0;
    SetupSettings.SplashW = DialogScreenWidth();
    SetupSettings.SplashH = DialogScreenHeight();
  }
}

// Docks at once so the user sees the result; DoHide undoes it unless the dialog ends with mrOk.
void TSize2Form::RadioGroup3Click() {
  const int i = RadioGroup3->ItemIndex();
  if (i < 0) return;
  SetupSettings.ToolBar = i;
  if (ToolBoxFormExists()) ToolBoxForm()->SetDockMode(i);
}

// Sets no modal result, so this handler does not itself close the dialog.
void TSize2Form::oxButton1Click() { eng::ProjManForm()->RestartButtonClick(oxButton1); }

void TSize2Form::oxButton2Click() {
  const TSetupSettings& s = SetupSettings;
  // There is no backdrop window here, so step 1 has nothing to size.
  // The main window's move makes the docked view bar follow it first (as
  // the move is reported at once); step 3 then puts the bar in its place.
  if (TRtgForm* main = RtgForm()) {
    main->SetBounds(s.ScreenL, s.ScreenT, s.ScreenW, s.ScreenH);
    main->FollowSize();
  }
  if (eng::IconsFormExists()) {
    eng::TIconsForm* bar = eng::IconsForm();
    const qx::TFrameMetrics& m = qx::FrameMetrics();
    int left = 0, top = 0;
    // The bar goes into the main window's caption when the backdrop follows the basic size or both
    // have the same size; otherwise it goes to the top right of the screen.
    if (s.SplashF == 1 || (s.ScreenW == s.SplashW && s.ScreenH == s.SplashH)) {
      // Leaves 75 free to the right of the bar: a window at 100, 800 wide, with a 200 wide bar
      // gives 625.
      left = s.ScreenL + s.ScreenW - bar->Width() - 75;
      // Centres the bar in the caption, below the frame: top 0, frame 4, caption 22 and bar 18
      // give 6.
      top = s.ScreenT + m.CyFrame + (m.CaptionHeight - bar->Height()) / 2;
    } else {
      left = DialogScreenWidth() - bar->Width() - 75;
      top = m.CyEdge + (m.CaptionHeight - bar->Height()) / 2;
    }
    bar->MoveTo(left, top);
    GlobalTracer->SendInteger("Size2 set IconsForm.Left", bar->Left());
  }
  // Mode 0 docks to the form, so its place depends on the bounds just set and this must follow the
  // move.
  if (ToolBoxFormExists() && ToolBoxForm()->Box().DockMode == 0) ToolBoxForm()->LayOut();
  // This result also makes DoHide keep the chosen tool box place.
  SetModalResult(qx::mrOk);
}

void TSize2Form::oxButton3Click() {
  // Selected through code: the handlers do not run, so the sizes change only
  // when "Basic Size" is picked again.
  RadioGroup1->SetItemIndex(0);
  RadioGroup2->SetItemIndex(0);
  RadioGroup3->SetItemIndex(2);
  RadioGroup4->SetItemIndex(0);
  RadioGroup6->SetItemIndex(0);
  // The alignment handlers have not run, so the offsets matching "Left" and "Top" are stored
  // directly.
  SetupSettings.ScreenL = 0;
  SetupSettings.ScreenT = 0;
}

// A result other than mrOk is what makes DoHide restore the tool box.
void TSize2Form::oxButton4Click() { SetModalResult(qx::mrCancel); }

void TSize2Form::Help1Click() { eng::ShowHelpWindow(); }

// ---- the application's dialogs --------------------------------------------------------------

TStyleForm& StyleForm() {
  // QPointer turns null when the form is destroyed, so the next call makes a new form instead of
  // returning a dangling one.
  static QPointer<TStyleForm> form;
  if (!form) form = new TStyleForm();
  return *form;
}

TSize2Form& Size2Form() {
  static QPointer<TSize2Form> form;
  if (!form) form = new TSize2Form();
  return *form;
}

void ShowStyleDialog() { StyleForm().ShowModal(); }
void ShowSizeDialog() {
  // At the screen's bottom right, clear of the views it sizes.
  // (Its size stays: only the frame's place is set.)
  TSize2Form& f = Size2Form();
  // Placed anew on each run, so a dragged position is not kept. On a 1920 x 1080 screen a 490 x
  // 360 form goes to 1390, 690.
  f.SetBounds(qx::ScreenWidth() - f.Width() - 40, qx::ScreenHeight() - f.Height() - 30, f.Width(), f.Height());
  f.ShowModal();
}

}  // namespace qx::shell
