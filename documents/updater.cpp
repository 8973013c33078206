#include "documents/updater.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>

#include "documents/board_protocol.h"
#include "documents/update_listing.h"
#include "engine/directories.h"
#include "engine/engine_host.h"
#include "engine/load_request.h"
#include "engine/log_switch.h"
#include "platform/core/paths.h"
#include "platform/core/streams.h"
#include "platform/core/text.h"
#include "platform/ui/message_boxes.h"

namespace qx::documents {

namespace eng = qx::engine;

namespace {

TGlobalForm<TUpdate1Form> g_update1;
TGlobalForm<TUpdate2Form> g_update2;

std::string BytesText(std::int64_t n) { return "Bytes: " + IntToStr(n); }

std::string WithSlash(std::string dir) {
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir;
}

// Makes the folder when missing; true when files can be written into it.
bool WritableFolder(const std::string& dir) {
  std::error_code ec;
  const std::string system = SystemName(dir);
  std::filesystem::create_directories(system, ec);
  return std::filesystem::is_directory(system, ec) && ::access(system.c_str(), W_OK) == 0;
}

enum { kName, kExt, kSize, kDate, kTime, kCheck };

}  // namespace

// ---- "Update Model Directory" ----

TUpdate1Form::TUpdate1Form() {
  SetCaption("Update Model Directory");
  auto* column = new QVBoxLayout(Client());
  Memo2 = new TMemo(Client());
  Memo3 = new TMemo(Client());
  for (TMemo* m : {Memo2, Memo3}) {
    m->setMaximumHeight(28);
    m->SetWordWrap(false);
    column->addWidget(m);
  }
  ListView1 = new QTreeWidget(Client());
  ListView1->setRootIsDecorated(false);
  ListView1->setSelectionMode(QAbstractItemView::MultiSelection);
  ListView1->setHeaderLabels({"Name", "Ext", "Size", "Date", "Time", "Check"});
  for (int c : {kSize, kDate, kTime}) ListView1->headerItem()->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
  // The columns stand inside the list, whatever the window's width: each
  // as wide as what it shows, the names taking the rest, so that the last
  // ("Check") is seen as the first is.
  ListView1->header()->setStretchLastSection(false);
  ListView1->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  ListView1->header()->setSectionResizeMode(kName, QHeaderView::Stretch);
  column->addWidget(ListView1, 1);
  auto* row = new QHBoxLayout;
  column->addLayout(row);
  CheckFilesButton = new TButton(Client(), "Check Files");
  CheckFilesButton->OnClick = [this] { CheckFiles(); };
  UpdateButton = new TButton(Client(), "Update");
  UpdateButton->OnClick = [this] { Update(); };
  UpdateButton->SetEnabled(false);
  row->addWidget(CheckFilesButton);
  row->addWidget(UpdateButton);
  ProgressBar1 = new QProgressBar(Client());
  ProgressBar1->setRange(0, 1);
  ProgressBar1->setValue(0);
  row->addWidget(ProgressBar1, 1);
  StatusBar1 = new TPanelStatusBar(Client(), 3);
  StatusBar1->SetPanelWidth(0, 100);
  StatusBar1->SetPanelWidth(1, 100);
  column->addWidget(StatusBar1);
  StepTimer = new TTimer(this, "Timer1");
  StepTimer->SetInterval(100);
  StepTimer->SetEnabled(false);
  StepTimer->OnTimer = [this] { DownloadStep(); };
  HTTP1.OnDocOutput = [this](THttpGetDoc&, const THttpGetDoc::TDocOutput& o) { ListingEvent(o); };
  HTTP2.OnDocOutput = [this](THttpGetDoc&, const THttpGetDoc::TDocOutput& o) { DownloadEvent(o); };
  HTTP1.OnError = [this](THttpGetDoc&, int, const std::string& text) { StatusBar1->SetPanel(2, text); };
  HTTP2.OnError = [this](THttpGetDoc&, int, const std::string& text) { StatusBar1->SetPanel(2, text); };
  SetBounds(40, 40, 560, 420);
}

void TUpdate1Form::DoShow() {
  TForm::DoShow();
  Memo2->SetText(BoardWebHost + "/" + ServerDirectory);
  Memo3->SetText(eng::ProgramDirectory + LocalDirectory);
  ListingTotal = 0;
  DownloadTotal = 0;
  CheckFiles();
}

void TUpdate1Form::CheckFiles() {
  if (HTTP1.Busy()) HTTP1.Cancel();
  std::string address = Memo2->Text() + "/files";
  if (address.size() > 255) address.resize(255);
  HTTP1.GetDoc(address, "", "");
  StatusBar1->SetPanel(2, HTTP1.URL);
}

void TUpdate1Form::ListingEvent(const THttpGetDoc::TDocOutput& o) {
  StatusBar1->SetPanel(0, BytesText(o.BytesTransferred));
  if (o.State == THttpGetDoc::dsBegin) {
    ListView1->clear();
    current_ = nullptr;
    // The listing stays in memory only, and only as much of it as the
    // window takes.
    ListingText.clear();
    reader_ = std::make_unique<TListingReader>();
  } else if (o.State == THttpGetDoc::dsData) {
    if (reader_) reader_->Add(o.Data);
  } else if (o.State == THttpGetDoc::dsEnd) {
    if (!reader_) return;
    const TListing listing = reader_->Finish();
    ListingText = reader_->Text();
    reader_.reset();
    if (!HTTP1.Complete()) return;  // an error page is no listing
    if (eng::LogEnabled) eng::LogLine("#" + ListingText);
    ListingTotal = listing.Total;
    for (const TListingItem& i : listing.Items) {
      auto* item = new QTreeWidgetItem(ListView1);
      const std::string texts[] = {i.Name, i.Ext, i.Size, i.Date, i.Time, ""};
      for (int c = 0; c < 6; ++c) item->setText(c, ToQ(texts[c]));
      for (int c : {kSize, kDate, kTime}) item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
      item->setCheckState(kName, Qt::Unchecked);
    }
    StatusBar1->SetPanel(1, BytesText(ListingTotal));
    // (A range of 0 to 0 would show a busy bar instead of the progress.)
    ProgressBar1->setRange(0, static_cast<int>(std::clamp<std::int64_t>(ListingTotal, 1, 0x7FFFFFFF)));
    UpdateButton->SetEnabled(true);
    update();
    // The files left out are not updated: the user is told once.
    if (listing.Cut) ShowMessage(ListingCutMessage(static_cast<int>(listing.Items.size())));
  }
}

void TUpdate1Form::Update() {
  UpdateButton->SetEnabled(false);
  // The program's folder may be closed to writing: then the write folder
  // takes the files. Either way the local folder, links followed, stays
  // inside the folder it belongs to.
  std::string dir = WithSlash(Memo3->Text());
  const std::optional<std::string> inProgram = ResolveInside(LocalDirectory, eng::ProgramDirectory);
  if (!inProgram || !WritableFolder(dir)) {
    const std::string other = WithSlash(eng::WriteDirectory + LocalDirectory);
    const std::optional<std::string> inWrite =
        eng::WriteDirectory.empty() ? std::nullopt : ResolveInside(LocalDirectory, eng::WriteDirectory);
    if (!inWrite || !WritableFolder(other)) {
      StatusBar1->SetPanel(1, "Cannot write");
      ShowMessage("Cannot write into " + dir);
      return;
    }
    dir = WithSlash(*inWrite);
    Memo3->SetText(dir);
  } else {
    dir = WithSlash(*inProgram);
  }
  eng::ModelDirectory = dir;
  for (int i = 0; i < ListView1->topLevelItemCount(); ++i) ListView1->topLevelItem(i)->setSelected(true);
  DownloadStep();
}

void TUpdate1Form::DownloadStep() {
  QTreeWidgetItem* next = nullptr;
  for (int i = 0; i < ListView1->topLevelItemCount() && next == nullptr; ++i)
    if (ListView1->topLevelItem(i)->isSelected()) next = ListView1->topLevelItem(i);
  if (next == nullptr) {
    StatusBar1->SetPanel(1, "Done");
    return;
  }
  if (HTTP2.Busy()) return;
  StepTimer->SetEnabled(false);
  TListingItem entry;
  entry.Name = FromQ(next->text(kName));
  entry.Ext = FromQ(next->text(kExt));
  const std::string name = ListingFileName(entry);
  // Only a file of the listed size replaces anything: the size column is
  // the check of what arrives.
  const std::int64_t listedSize = ListedSize(FromQ(next->text(kSize)));
  if (!SafeListingName(name) || listedSize < 0) {
    // A name that could leave the folder is never written.
    next->setText(kCheck, "Refused");
    next->setForeground(kName, QBrush(Qt::gray));
    next->setSelected(false);
    StepTimer->SetEnabled(true);
    return;
  }
  // A name that is a link in the folder leading out of it is not written through.
  const std::optional<std::string> local = ResolveInside(name, eng::ModelDirectory);
  if (!local) {
    next->setText(kCheck, "Refused");
    next->setForeground(kName, QBrush(Qt::gray));
    next->setSelected(false);
    StepTimer->SetEnabled(true);
    return;
  }
  current_ = next;
  CurrentRemote = Memo2->Text() + "/" + name;
  CurrentLocal = *local;
  if (eng::LogEnabled) eng::LogLine("Download: " + CurrentRemote + " -> " + CurrentLocal);
  HTTP2.GetDoc(CurrentRemote, "", CurrentLocal, listedSize);
  StatusBar1->SetPanel(2, HTTP2.URL);
}

bool TUpdate1Form::ItemCut(const QTreeWidgetItem* item) { return item->data(kName, Qt::UserRole).toBool(); }

void TUpdate1Form::DownloadEvent(const THttpGetDoc::TDocOutput& o) {
  StatusBar1->SetPanel(0, BytesText(o.BytesTransferred));
  if (o.State != THttpGetDoc::dsEnd || current_ == nullptr) return;
  // Only what reached the file counts.
  const int n = HTTP2.Saved() ? o.BytesTransferred : 0;
  current_->setText(kCheck, ToQ(BytesText(n)));
  DownloadTotal += n;
  ProgressBar1->setValue(static_cast<int>(std::min<std::int64_t>(DownloadTotal, ProgressBar1->maximum())));
  if (n == 0) {
    current_->setData(kName, Qt::UserRole, true);
    for (int c = 0; c < 6; ++c) current_->setForeground(c, QBrush(Qt::gray));
  }
  current_->setCheckState(kName, Qt::Checked);
  current_->setSelected(false);
  current_ = nullptr;
  StepTimer->SetEnabled(true);
}

// ---- "Update File" ----

TUpdate2Form::TUpdate2Form() {
  SetCaption("Update File");
  auto* column = new QVBoxLayout(Client());
  Memo1 = new TMemo(Client());
  Memo2 = new TMemo(Client());
  Memo3 = new TMemo(Client());
  for (TMemo* m : {Memo1, Memo2, Memo3}) {
    m->setReadOnly(true);
    m->setMaximumHeight(40);
    column->addWidget(m);
  }
  auto* row = new QHBoxLayout;
  column->addLayout(row);
  BitBtn4 = new TButton(Client(), "OK");
  BitBtn4->OnClick = [this] { ReplaceFile(); };
  CancelButton = new TButton(Client(), "Cancel");
  CancelButton->OnClick = [this] {
    HTTP1.Cancel();
    if (!CachePath.empty()) std::remove(SystemName(CachePath).c_str());
  };
  CancelButton->ModalResult = mrCancel;
  BitBtn1 = new TButton(Client(), "OK");
  BitBtn1->ModalResult = mrOk;
  for (TButton* b : {BitBtn4, CancelButton, BitBtn1}) row->addWidget(b);
  StatusBar1 = new TPanelStatusBar(Client(), 3);
  column->addWidget(StatusBar1);
  HTTP1.OnDocOutput = [this](THttpGetDoc& http, const THttpGetDoc::TDocOutput& o) {
    StatusBar1->SetPanel(0, BytesText(o.BytesTransferred));
    if (o.State == THttpGetDoc::dsBegin) StatusBar1->SetPanel(2, "Checking the Internet");
    // Only a whole new copy (status 200) is offered.
    if (o.State == THttpGetDoc::dsEnd && http.Saved()) {
      StatusBar1->SetPanel(2, "Newer Version Downloaded");
      BitBtn4->SetEnabled(true);
    }
  };
  HTTP1.OnError = [this](THttpGetDoc&, int, const std::string& text) {
    BitBtn1->SetEnabled(true);
    Memo3->SetText(text);
  };
  SetBounds(60, 60, 420, 240);
}

void TUpdate2Form::DoShow() {
  TForm::DoShow();
  CheckForUpdate();
}

void TUpdate2Form::DoHide() {
  TForm::DoHide();
  // Closed by its close box or Escape as by Cancel: a copy still on its way
  // is dropped and none is left beside the file; a later showing (for this
  // file or another) starts a check of its own instead of finding this one
  // busy, whose OK would replace the file this one named.
  HTTP1.Cancel();
  if (!Replaced && !CachePath.empty()) std::remove(SystemName(CachePath).c_str());
}

void TUpdate2Form::CheckForUpdate() {
  Replaced = false;
  BitBtn4->SetEnabled(false);
  BitBtn1->SetEnabled(false);
  Memo1->SetText(FileName);
  if (HTTP1.Busy()) {
    StatusBar1->SetPanel(2, "Busy checking the Internet");
    return;
  }
  // The file named by the report's document is replaced only inside the
  // application's folder.
  const std::optional<std::string> local = ResolveInside(FileName, eng::ModelDirectory);
  if (!local || FileName.empty()) {
    Memo3->SetText("Cannot update " + eng::ModelDirectory + FileName + ": it lies outside the application's folder.");
    StatusBar1->SetPanel(2, "Not checked");
    BitBtn1->SetEnabled(true);
    return;
  }
  LocalPath = *local;
  std::string stamp;
  struct stat st {};
  if (::stat(SystemName(LocalPath).c_str(), &st) == 0) stamp = HttpDateGMT(st.st_mtime);
  Memo2->SetText(stamp);
  if (eng::LogEnabled) eng::LogLine("Check for Update:  " + LocalPath + "  :  " + stamp);
  HTTP1.Cancel();
  HTTP1.ClearRequestHeaders();
  if (!stamp.empty()) HTTP1.AddRequestHeader("If-Modified-Since", stamp);
  // The new copy waits beside the file it is to replace.
  CachePath = LocalPath + ".cache2";
  std::remove(SystemName(CachePath).c_str());
  RemoteAddress = LowerCase(eng::FileHeader[3] + FileName);
  Memo3->SetText("");
  // The address comes from the model file: a server the program was not
  // set up with is asked about first.
  if (!KnownUpdateServer(RemoteAddress) &&
      MessageDlg("The model file asks for a newer copy of " + FileName + " from " + ServerOf(RemoteAddress) +
                     ", a server this program has not been set up with.\nFetch it from there?",
                 mtConfirmation, mbYesNo) != mrYes) {
    StatusBar1->SetPanel(2, "Not checked");
    BitBtn1->SetEnabled(true);
    return;
  }
  HTTP1.GetDoc(RemoteAddress, "", CachePath);
}

void TUpdate2Form::ReplaceFile() {
  // One rename puts the new copy in place: the old file stays whole until
  // then.
  if (std::rename(SystemName(CachePath).c_str(), SystemName(LocalPath).c_str()) != 0) {
    Memo3->SetText("Cannot replace " + LocalPath);
    BitBtn4->SetEnabled(false);
    BitBtn1->SetEnabled(true);
    return;
  }
  Replaced = true;
  SetModalResult(mrOk);
  if (!InModal()) Close();
}

// ---- the windows ----

TUpdate1Form* Update1Form() { return g_update1.Get(); }
bool Update1FormExists() { return g_update1.Exists(); }
TUpdate2Form* Update2Form() { return g_update2.Get(); }

void ShowUpdater(const std::string& serverDirectory, const std::string& localDirectory) {
  if (!SafeLocalFolder(localDirectory) || !ResolveInside(localDirectory, eng::ProgramDirectory)) {
    ShowMessage("The update link's folder \"" + localDirectory + "\" lies outside the program's folder.");
    return;
  }
  TUpdate1Form* f = Update1Form();
  f->ServerDirectory = serverDirectory;
  f->LocalDirectory = localDirectory;
  f->ShowModal();
}

void ShowUpdaterWindow() {
  TUpdate1Form* f = Update1Form();
  f->Show();
  f->BringToFront();
}

bool RunSingleFileUpdater(const std::string& fileName) {
  TUpdate2Form* f = Update2Form();
  f->FileName = fileName;
  return f->ShowModal() == mrOk && f->Replaced;
}

}  // namespace qx::documents
