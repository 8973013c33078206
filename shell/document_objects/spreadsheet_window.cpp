/*
 * Gives a spreadsheet object its window and the dialog that chooses its file. SetSize creates the
 * window at the first placement and FreeMemory releases it; object and window point at each other,
 * so whichever goes first must clear the other's pointer. The dialog edits one path text, which is
 * split into directory and file name after its modal run. FullPath is recomputed only in SetSize,
 * so the window's Open and Save commands see a newly chosen file after the next placement.
 */
#include "shell/document_objects/spreadsheet_window.h"

#include <algorithm>

#include "engine/directories.h"
#include "engine/engine_host.h"
#include "engine/object_factory.h"
#include "platform/core/number_text.h"
#include "platform/core/paths.h"
#include "platform/core/text.h"
#include "platform/ui/application.h"
#include "platform/ui/desktop.h"
#include "platform/ui/message_boxes.h"
#include "shell/startup/startup.h"
#include "shell/views/redraw.h"
#include "shell/views/screen_location_dialog.h"
#include "shell/views/view_base.h"
#include "shell/views/view_window_base.h"

namespace qx::shell {

// ---- the object ------------------------------------------------------------------

SpreadObject::SpreadObject() = default;

// The dialog is kept between uses and so is released here. Its sheet pointer is cleared first:
// DoShow and FormClose then return before they touch the destroyed object.
SpreadObject::~SpreadObject() {
  FreeMemory();
  if (E1Form) {
    E1Form->SetSheet(nullptr);
    E1Form->Release();
  }
}

void SpreadObject::SetSize(double left, double top, double right, double bottom) {
  // Only subtype 2 has a window. Subtype 1 still gets its FullPath and the log line, but nothing
  // is shown.
  if (Subtype == 2 && !Form2) {
    Form2 = new TSpread2Form(this);
    Form2->SetFormStyle(FormStyleOf(FormStyle));
  }
  FullPath = Directory + FileName;
  // An existing window knows whether it lies inside the main window; without one, the object's
  // stored form style 1 decides.
  const bool child = Form2 ? Form2->ChildOfMain() : FormStyle == 1;
  const TPixelPlace p = PixelsOfFractions({left, top, right, bottom}, CurrentViewArea(), child);
  if (Subtype == 2 && Form2) {
    // Placed before it shows: its showing puts the "Links" bar at its
    // lower right.
    Form2->SetBounds(p.X, p.Y, p.W, p.H);
    Form2->Show();
  }
  engine::LogLine("SPD Set Dimensions " + IntText(p.X, 8) + IntText(p.Y, 8) + IntText(p.W, 8) + IntText(p.H, 8));
}

void SpreadObject::GetSize(double& left, double& top, double& right, double& bottom) {
  // Without a window the four arguments keep the values the caller gave them.
  if (Subtype != 2 || !Form2) return;
  const TPixelPlace p{Form2->Left(), Form2->Top(), Form2->Width(), Form2->Height()};
  const TFractions f = FractionsOfPixels(p, CurrentViewArea(), Form2->ChildOfMain());
  left = f.Left;
  top = f.Top;
  right = f.Right;
  bottom = f.Bottom;
  engine::LogLine("SPD Get Dimensions " + FixedText(left, 10, 3) + FixedText(top, 10, 3) + FixedText(right, 10, 3) +
                  FixedText(bottom, 10, 3));
}

// Called from the window's OnClose, where the window already frees itself through caFree. The
// pointer is therefore only dropped, not released, and the next SetSize makes a new window.
void SpreadObject::CloseForms() { Form2 = nullptr; }

void SpreadObject::Specify() {
  // The dialog is created once and reused. ShowModal returns when it closes, and its result is not
  // looked at, so whatever Edit1 then holds becomes the file.
  if (!E1Form) E1Form = new TSpread2eForm(this);
  E1Form->SetSheet(this);
  E1Form->ShowModal();
  E1Form->FormClose();
}

void SpreadObject::FreeMemory() {
  // Form2 is cleared and the window detached before it is hidden and released, so that no handler
  // running on the way can reach this object or call CloseForms on it.
  TSpread2Form* f = Form2.data();
  Form2 = nullptr;
  if (f == nullptr) return;
  f->DetachSheet();
  f->Hide();
  f->Release();
}

void SpreadObject::HotLinks() {
  if (Subtype == 2 && Form2) Form2->UpdateLinks();
}

// ---- the window -------------------------------------------------------------------

TSpread2Form::TSpread2Form(SpreadObject* sheet) : TForm(qx::fsMDIChild), sheet_(sheet) {
  SetCaption("Spreadsheet");
  SetClientSize(400, 260);

  MainMenu1 = new qx::skin::ToxMenu(this);
  MainMenu1->SetOptions(qx::skin::oxmMultiLine | qx::skin::oxmUseTagAsImageIndex);
  TMenuItem* m = MainMenu1->Items();
  TMenuItem* file = m->Add("File");
  // The handlers test sheet_ when they run, because DetachSheet or closing may have cleared it
  // while the window still exists.
  file->Add("Open", [this] {
    if (sheet_ == nullptr) return;
    OpenFileName = sheet_->FullPath;
    SetCaption(sheet_->FullPath + " - Spreadsheet");
  });
  file->Add("Save", [this] {
    if (sheet_ != nullptr) SaveFileName = sheet_->FullPath;
  });
  file->Add("Print");
  file->Add("Selection");
  TMenuItem* edit = m->Add("Edit");
  edit->Add("Cut", [] { qx::ShowMessage("Not available."); }, "Shift+Del");
  edit->Add("Copy", {}, "Ctrl+Ins");
  edit->Add("Paste", {}, "Shift+Ins");
  for (const char* item : {"Paste Values", "Delete Selection", "Insert Row", "Insert Column", "Delete Row",
                           "Delete Column"})
    edit->Add(item);
  m->Add("Format");
  TMenuItem* mode = m->Add("Mode");
  mode->Add("Data");
  mode->Add("Design");
  TMenuItem* links = m->Add("Links");
  links->Add("To", [this] { UpdateLinks(); });
  links->Add("From", [this] { UpdateLinks(); });
  links->Add("Cold", [this] { UpdateLinks(); });
  links->Add("Edit Link");
  TMenuItem* help = m->Add("Help");
  help->Add(
      "Help Topics",
      [] {
        TBusyCursor busy;
        CurrentViewWindowHost().OpenHelpPage(std::string());
      },
      "F1");
  SetMenu(MainMenu1);

  PopupMenu1 = new qx::TPopupMenu(this);
  TMenuItem* p = PopupMenu1->Items();
  p->Add("Specification", [this] {
    if (sheet_ != nullptr) sheet_->Specify();
  });
  p->Add("Documentation");
  p->Add("Screen Location", [this] { ScreenLocationClick(); });
  TMenuItem* save = p->Add("Save Contents");
  for (const char* item : {"Copy Graphic to Clipboard", "Copy Graphic to File", "Copy Numbers to Clipboard",
                           "Copy Numbers to File"})
    save->Add(item);
  p->Add("Print");
  // The right button, the menu key and Shift+F10 open it.
  PopupMenu = PopupMenu1;

  // The "Links" bar floats beside the window.
  LinksBar = new qx::ToxDockBar(Client());
  LinksBar->setObjectName("LinksBar");
  LinksBar->SetCaption("Links");
  LinksBar->SetOptions(qx::DefaultDockOptions | qx::opAutoHide);
  LinksBar->SetDock(qx::dkFloat);
  // This position holds only until ShowLinksBar(true) computes one from the window; the width and
  // height below serve there as long as the bar has no float window to measure.
  LinksBar->SetFloatLeft(262);
  LinksBar->SetFloatTop(35);
  LinksBar->SetFloatWidth(304);
  LinksBar->SetFloatHeight(57);
  struct Tool {
    const char* caption;
    const char* hint;
    std::function<void()> action;
  };
  const Tool tools[] = {
      {"Export", "Create Links", [this] { UpdateLinks(); }},
      {"Solve", "Updates Cold Links To Spreadsheet", [] { CurrentViewWindowHost().SolveCurrentModel(); }},
      {"Import", "Updates Cold Links To Spreadsheet", [this] { UpdateLinks(); }},
      {"Cold Link", "Updates Cold Links To Spreadsheet", {}},
      {"Tool Box", "",
       [] {
         // Hides the tool box when it shows, else shows it (unless the user
         // hid it with its own command): a tool box a window manager
         // minimised is not on the screen, and one click brings it back,
         // as the view bar's button does.
         TViewWindowHost& host = CurrentViewWindowHost();
         if (host.ToolBoxOnScreen())
           host.HideToolBox();
         else
           host.BringBackToolBox();
       }},
  };
  // Buttons are 62 wide and step by 64, which leaves a gap of 2: the five start at 4, 68, 132, 196
  // and 260.
  int x = 4;
  for (const Tool& t : tools) {
    auto* b = new qx::TButton(LinksBar, t.caption);
    b->SetBounds(x, 4, 62, 24);
    b->SetHint(t.hint);
    b->OnClick = t.action;
    x += 64;
  }
  // The bar's window first shows with the spreadsheet's, at its place
  // there (FormShow): a window moved the moment it appeared may stay where
  // a window manager first put it.
  LinksBar->hide();
  LinksBar->Loaded();
  oxForm1 = new qx::skin::ToxForm(this);
  qx::skin::ApplyFormDecoratorSettings(
      *oxForm1, "Spreadsheet",
      qx::skin::CaptionButtonBit(qx::skin::oxbRollUp) | qx::skin::CaptionButtonBit(qx::skin::oxbCustom),
      {"+;;;Show Link ToolBar"});
  oxForm1->OnButtonClick = [this](qx::skin::ToxForm*, const std::string& caption) {
    // isHidden tells whether the bar itself was hidden; isVisible would also be false merely
    // because a parent is not showing.
    if (caption == "+") ShowLinksBar(LinksBar != nullptr && LinksBar->isHidden());
  };
  oxForm1->Loaded();

  OnShow = [this] { FormShow(); };
  OnActivate = [] { HelpPage = "spread.htm|Spreadsheets"; };
  // sheet_ is cleared before CloseForms, so a second close finds no object. CloseForms must run,
  // as caFree destroys this window and the object would otherwise go on treating it as placed.
  OnClose = [this](TCloseAction& action) {
    if (LinksBar != nullptr) LinksBar->hide();
    if (sheet_ != nullptr) {
      SpreadObject* s = sheet_;
      sheet_ = nullptr;
      s->CloseForms();
    }
    action = caFree;
  };
}

void TSpread2Form::FormShow() {
  // Each showing puts the plain caption back, dropping a path that the Open command had added.
  SetCaption("Spreadsheet");
  ShowLinksBar(true);
}

void TSpread2Form::ShowLinksBar(bool show) {
  if (LinksBar == nullptr) return;
  if (!show) {
    LinksBar->hide();
    return;
  }
  // The float window goes to the client area's lower right, 40 pixels in,
  // and stays on the screen when the window reaches past its edge.
  const TPoint o = ClientOrigin();
  // The size its window has taken for its buttons.
  const qx::TDockForm* window = LinksBar->FloatWindow();
  const int w = window != nullptr ? window->Width() : LinksBar->FloatWidth();
  const int h = window != nullptr ? window->Height() : LinksBar->FloatHeight();
  // With the client origin at 100, 100, a client area of 400 by 260 and a bar of 304 by 57, the
  // bar goes to 100 + 400 - 304 - 40 = 156 and 100 + 260 - 57 - 40 = 263. The inner max keeps the
  // upper limit from falling below 0, which std::clamp does not allow; a bar wider than the screen
  // starts at 0.
  LinksBar->SetFloatLeft(std::clamp(o.X + ClientWidth() - w - 40, 0, std::max(0, qx::ScreenWidth() - w)));
  LinksBar->SetFloatTop(std::clamp(o.Y + ClientHeight() - h - 40, 0, std::max(0, qx::ScreenHeight() - h)));
  LinksBar->show();
}

void TSpread2Form::ScreenLocationClick() {
  if (sheet_ == nullptr) return;
  TFractions f;
  sheet_->GetSize(f.Left, f.Top, f.Right, f.Bottom);
  // The placement dialog works on style numbers: 1 inside the main window, 3 staying on top, 0 for
  // the other styles. FormStyleOf below turns the number back into a form style.
  std::uint8_t style = FormStyle() == qx::fsMDIChild ? 1 : (FormStyle() == qx::fsStayOnTop ? 3 : 0);
  // When EditPlacement returns false, neither place nor style changes.
  if (!EditPlacement(f, style)) return;
  sheet_->SetSize(f.Left, f.Top, f.Right, f.Bottom);
  SetFormStyle(FormStyleOf(style));
}

// ---- the file dialog -------------------------------------------------------------------

TSpread2eForm::TSpread2eForm(SpreadObject* sheet) : TForm(qx::fsNormal), sheet_(sheet) {
  SetCaption("Spreadsheet");
  FileListPanel = new qx::TFileListPanel(Client());
  FileListPanel->InitLookIn();
  FileListPanel->ModelDirectory = engine::ModelDirectory;
  FileListPanel->FilterComboBox->SetFilter("xls|*.xls");
  FileListPanel->FileListBox->OnChange = [this] { FileListChange(); };
  Edit1 = new qx::TEdit(Client());
  // Width and height are tested separately, so a stored value of 0 or less is replaced by 640 or
  // 480 on its own.
  SetBounds(SetupSettings.ScreenL, SetupSettings.ScreenT, SetupSettings.ScreenW > 0 ? SetupSettings.ScreenW : 640,
            SetupSettings.ScreenH > 0 ? SetupSettings.ScreenH : 480);
  OnResize = [this] { Layout(); };
  OnActivate = [] { HelpPage = "spread.htm|Spreadsheets"; };
  OnKeyDown = [](int& key, Qt::KeyboardModifiers) {
    if (key != Qt::Key_F1) return;
    key = 0;
    CurrentViewWindowHost().OpenHelpPage(std::string());
  };
  // Places the controls once now, without waiting for a first resize.
  Layout();
}

void TSpread2eForm::Layout() {
  // The list takes half the width but at least 300: a client width of 500 gives 300 for the list
  // and 200 for the edit. Below 300 the edit shrinks to 0 instead of getting a negative width.
  const int listWidth = std::max(300, ClientWidth() / 2);
  FileListPanel->SetBounds(0, 0, listWidth, ClientHeight());
  Edit1->SetBounds(listWidth, 0, std::max(0, ClientWidth() - listWidth), 21);
}

void TSpread2eForm::DoShow() {
  qx::TForm::DoShow();
  if (sheet_ == nullptr) return;
  Edit1->SetText(sheet_->Directory + sheet_->FileName);
  // The model's folder to begin with; the user may look elsewhere.
  FileListPanel->ModelDirectory = engine::ModelDirectory;
  // A spreadsheet without a directory starts in the model's folder.
  const std::string start = sheet_->Directory.empty() ? engine::ModelDirectory : sheet_->Directory;
  FileListPanel->DirectoryListBox->SetDirectory(start);
}

void TSpread2eForm::FileListChange() {
  const std::string name = FileListPanel->FileListBox->FileName();
  // The extension is compared in upper case, so "plan.xls" and "PLAN.XLS" both count. Any other
  // choice leaves the text in Edit1 as it was.
  if (name.size() > 2 && UpperCase(ExtractFileExt(name)) == ".XLS") Edit1->SetText(name);
}

void TSpread2eForm::FormClose() {
  if (sheet_ == nullptr) return;
  // Writes straight into the object, so Specify must call this while the dialog still points at
  // its sheet.
  SplitSpreadsheetPath(Edit1->Text(), sheet_->Directory, sheet_->FileName);
}

// Objects made earlier keep the class they were made with, so this has to run before spreadsheets
// are created.
void RegisterSpreadsheetWindows() {
  engine::RegisterObjectClass(engine::ObjectType::Spreadsheet,
                              engine::ObjectClass{[]() -> engine::BasicObject* { return new SpreadObject(); }, {}});
}

}  // namespace qx::shell
