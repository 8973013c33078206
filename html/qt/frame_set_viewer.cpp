#include "html/qt/frame_set_viewer.h"

#include <QApplication>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <algorithm>
#include <filesystem>
#include <set>

#include "html/html_types.h"
#include "platform/core/paths.h"
#include "platform/core/streams.h"
#include "platform/core/string_list.h"
#include "platform/core/text.h"
#include "platform/ui/canvas.h"
#include "platform/ui/exception_barrier.h"

namespace qx::html {

namespace {

int liveSets = 0;

std::string FullPath(const std::string& name) {
  if (name.empty()) return name;
  return QFileInfo(QString::fromStdString(name)).absoluteFilePath().toStdString();
}

bool FileExists(const std::string& name) {
  std::error_code ec;
  return !name.empty() && std::filesystem::is_regular_file(name, ec);
}

std::string UpperName(const std::string& s) { return qx::UpperCase(s); }

std::vector<std::string> ListLines(const TStringList& list) {
  std::vector<std::string> lines;
  for (int i = 0; i < list.Count(); ++i) lines.push_back(list[i]);
  return lines;
}

TFrameDocumentSource SourceOf(const RequestRecord& r, const std::string& fileName) {
  TFrameDocumentSource s;
  s.Kind = r.Kind;
  s.DocumentName = r.Kind == 0 ? fileName : std::string();
  s.Strings = r.Strings;
  s.Stream = r.Stream;
  s.Buffer = r.Buffer;
  s.BufferSize = r.BufferSize;
  return s;
}

}  // namespace

int LiveFrameSetCount() { return liveSets; }

// ================================================================ TFrameBase

TFrameBase::TFrameBase(QWidget* owner, TFrameSet* master) : QFrame(owner), MasterSet(master) {
  setMouseTracking(true);
  setAutoFillBackground(false);
}

TFrameSetViewer* TFrameBase::Viewer() const { return MasterSet->FrameViewer; }

void TFrameBase::SetBevel(int width) {
  if (width > 0) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(width);
  } else {
    setFrameStyle(QFrame::NoFrame);
    setLineWidth(0);
  }
}

// ================================================================ TfvFrame

TfvFrame::TfvFrame(TSubFrameSet* owner, TAttributeList* attributes, const std::string& documentName)
    : TFrameBase(owner, owner->MasterSet) {
  TFrameSetViewer* control = Viewer();
  FrameCharSet = owner->FrameCharSet;
  OwnerSet = owner;
  FrameMarginWidth = control->MarginWidth();
  FrameMarginHeight = control->MarginHeight();
  SetBevel(owner->BorderSize);
  if (attributes) {
    for (const TAttribute& a : attributes->Items()) {
      switch (a.Symbol) {
        case syName: FrameName = a.Text; break;
        case sySrc: {
          std::string name, destination;
          SplitDestination(TrimBlanks(a.Text), name, destination);
          Destination = destination;
          if (!MasterSet->IsHostServed() && !name.empty()) {
            name = ToSlashes(RootedDosName(name, control->ServerRoot()));
            if (!IsAbsolutePath(name) && name.find(':') == std::string::npos) {
              const std::string base = control->parser_.BaseUrl();
              if (SameText(base, "DosPath"))
                name = qx::ExpandFileName(name);
              else if (!base.empty())
                name = ExtractFilePath(ToSlashes(UrlToDosName(base))) + name;
              else
                name = ExtractFilePath(documentName) + name;
            }
          }
          Source = OrigSource = name;
          break;
        }
        case syNoresize: NoResize = true; break;
        case syScrolling: NoScroll = SameText(a.Text, "NO"); break;
        case syMarginwidth: FrameMarginWidth = a.Number; break;
        case syMarginheight: FrameMarginHeight = a.Number; break;
        default: break;
      }
    }
  }
  if (!FrameName.empty()) MasterSet->AddFrameName(FrameName, this);
}

TfvFrame::~TfvFrame() {
  StopRefresh();
  if (!FrameName.empty()) MasterSet->RemoveFrameName(FrameName, this);
  auto& all = MasterSet->AllFrames;
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
  FreeViewer();
  // Sets kept by the history go with the frame (children of it).
  FrameHistory.clear();
}

void TfvFrame::FreeViewer() {
  if (!viewer) return;
  auto& vs = MasterSet->Viewers;
  vs.erase(std::remove(vs.begin(), vs.end(), viewer), vs.end());
  if (MasterSet->ActiveViewer == viewer) MasterSet->ActiveViewer = nullptr;
  TFrameSetViewer* control = Viewer();
  auto& busy = control->processingViewers_;
  busy.erase(std::remove(busy.begin(), busy.end(), static_cast<TPageViewer*>(viewer)), busy.end());
  delete viewer;
  viewer = nullptr;
}

void TfvFrame::CreateViewer() {
  viewer = new TPageViewerWidget(this);
  viewer->setGeometry(contentsRect());
  viewer->setFocusPolicy(Qt::StrongFocus);
  Viewer()->SetupViewer(this, viewer);
  MasterSet->Viewers.push_back(viewer);
  viewer->lower();
  viewer->show();
}

void TfvFrame::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  if (viewer) viewer->setGeometry(contentsRect());
  if (NestedSet) {
    NestedSet->setGeometry(contentsRect());
    NestedSet->ResizeFrames();
  }
}

void TfvFrame::CollectFrames() {
  MasterSet->AllFrames.push_back(this);
  if (NestedSet) NestedSet->CollectFrames();
}

void TfvFrame::FrameMouseDown(QWidget* sender, Qt::MouseButton button, int x, int y) {
  OwnerSet->FrameMouseDown(sender, button, x + this->x(), y + this->y());
}

void TfvFrame::FrameMouseMove(QWidget* sender, int x, int y) {
  if (!NoResize) OwnerSet->FrameMouseMove(sender, x + this->x(), y + this->y());
}

void TfvFrame::FrameMouseUp(QWidget* sender, Qt::MouseButton button, int x, int y) {
  OwnerSet->FrameMouseUp(sender, button, x + this->x(), y + this->y());
}

void TfvFrame::mousePressEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  if (relayToControl_) {
    if (Viewer()->OnMouseDown)
      Viewer()->OnMouseDown(nullptr, ViewerButton(event->button()), ViewerShift(event->modifiers(), event->buttons()),
                            p.x(), p.y());
    return;
  }
  FrameMouseDown(this, event->button(), p.x(), p.y());
}

void TfvFrame::mouseMoveEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  if (relayToControl_ && Viewer()->OnMouseMove)
    Viewer()->OnMouseMove(nullptr, ViewerShift(event->modifiers(), event->buttons()), p.x(), p.y());
  // A drag that started here goes on wherever the mouse is.
  if (MasterSet->DragSet || !relayToControl_) FrameMouseMove(this, p.x(), p.y());
}

void TfvFrame::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  if (relayToControl_ && !MasterSet->DragSet) {
    if (Viewer()->OnMouseUp)
      Viewer()->OnMouseUp(nullptr, ViewerButton(event->button()), ViewerShift(event->modifiers(), event->buttons()),
                          p.x(), p.y());
    return;
  }
  FrameMouseUp(this, event->button(), p.x(), p.y());
}

bool TfvFrame::CheckNoResize(bool& firstFixed, bool& lastFixed) {
  firstFixed = lastFixed = NoResize;
  return NoResize;
}

void TfvFrame::ArrangeFrames(int left, int top, int width, int height) {
  setGeometry(left, top, width, height);
  if (NestedSet) {
    const QRect r = contentsRect();
    NestedSet->setGeometry(r);
    NestedSet->ArrangeFrames(0, 0, r.width(), r.height());
  }
}

TSubFrameSet* TfvFrame::MakeNestedSet() {
  auto* set = new TSubFrameSet(this, MasterSet);
  set->setGeometry(contentsRect());
  set->lower();
  set->show();
  return set;
}

void TfvFrame::ShowErrorPage(const std::string& loadName, bool cut) {
  if (!viewer) CreateViewer();
  const std::string page = FrameErrorPage(loadName, cut);
  viewer->LoadFromBuffer(page.data(), static_cast<int>(page.size()));
}

void TfvFrame::LoadByKind(const std::string& name, const std::string& destination, RequestRecord& record,
                          bool fileKnown) {
  if (IsImageName(name) && !MasterSet->IsHostServed()) {
    viewer->LoadPictureFile(name);
    return;
  }
  if (IsTextName(name) && !MasterSet->IsHostServed()) {
    viewer->LoadPlainTextFile(name + destination);
    return;
  }
  viewer->SetBase(MasterSet->Base);
  switch (fileKnown ? record.Kind : 0) {
    case 1: viewer->LoadFromBuffer(record.Buffer, record.BufferSize); break;
    case 2: viewer->LoadFromStrings(ListLines(*record.Strings)); break;
    case 3:
      record.Stream->Seek(0, SeekOrigin::Beginning);
      viewer->LoadFromStream(*record.Stream);
      break;
    default:
      viewer->LoadFromFile((fileKnown && !record.FileName.empty() ? record.FileName : name) + destination);
      return;
  }
  if (!destination.empty()) viewer->ScrollToName(destination);
}

void TfvFrame::LoadFiles(RequestRecord* request) {
  TFrameSetViewer* control = Viewer();
  if ((Source.empty() && !request) || MasterSet->NestLevel >= 4) {
    // An empty frame hands its mouse to the control's handlers.
    relayToControl_ = true;
    return;
  }
  const bool plain = !MasterSet->IsHostServed() && (IsImageName(Source) || IsTextName(Source));
  RequestRecord own;
  RequestRecord* record = request;
  std::string loadName;
  bool served = false;
  if (plain) {
    loadName = control->ExpandFileName(Source);
  } else if (record) {
    served = true;
  } else if (MasterSet->RequestDocument(Source, own)) {
    record = &own;
    served = true;
    if (own.Kind == 0) loadName = own.FileName;
  } else {
    loadName = control->ExpandFileName(Source);
  }
  RequestRecord fileRecord;
  fileRecord.Kind = 0;
  fileRecord.FileName = loadName;
  if (!record) record = &fileRecord;
  ++MasterSet->NestLevel;
  TSubFrameSet* made = nullptr;
  try {
    const TFrameDocumentSource source =
        SourceOf(*record, record->Kind == 0 ? (record->FileName.empty() ? loadName : record->FileName) : "");
    if (!plain && IsFrameSetDocument(control->parser_, source)) {
      made = MakeNestedSet();
      NestedSet = made;
      ParseFrameDocument(control->parser_, *control, made, source,
                         [control, made](void* sender, const std::string& h, const std::string& n,
                                         const std::string& c) { control->FrameSetMeta(made, sender, h, n, c); });
      SetBevel(0);
      NestedSet->setGeometry(contentsRect());
      StartFrameHistory(Source, 0);
      for (TFrameBase* child : NestedSet->Children) child->LoadFiles(nullptr);
      bool a = false, b = false;
      NestedSet->CheckNoResize(a, b);
      if (NestedSet->RefreshDelay > 0) NestedSet->StartRefreshTimer();
    } else {
      CreateViewer();
      if (plain) {
        if (IsImageName(Source))
          viewer->LoadPictureFile(loadName);
        else
          viewer->LoadPlainTextFile(loadName);
      } else {
        LoadByKind(loadName.empty() ? Source : loadName, Destination, *record, true);
      }
      StartFrameHistory(Source, viewer->DocumentPosition());
    }
  } catch (const std::exception&) {
    if (made) {
      NestedSet = nullptr;
      delete made;
    }
    if (!viewer) CreateViewer();
    ShowErrorPage(served && record->Kind != 0 ? std::string() : loadName, true);
  }
  --MasterSet->NestLevel;
}

void TfvFrame::StartFrameHistory(const std::string& name, std::int32_t position) {
  FrameHistoryIndex = 0;
  THistoryEntry e;
  e.Name = name;
  e.Set = NestedSet;
  e.Position = std::make_unique<PositionObj>();
  e.Position->ScrollPosition = position;
  e.Position->Sequence = NextFrameHistorySequence();
  FrameHistory.insert(FrameHistory.begin(), std::move(e));
  MasterSet->CollectFrames();
  Viewer()->FireHistoryChange();
}

void TfvFrame::AddFrameHistory(const std::string& name, std::int32_t newPosition, std::unique_ptr<TFormData> forms,
                               std::int32_t oldPosition) {
  if (!FrameHistory.empty()) {
    THistoryEntry& current = FrameHistory[static_cast<std::size_t>(FrameHistoryIndex)];
    current.Position->ScrollPosition = oldPosition;
    if (current.Name != name) current.Position->SavedForms = std::move(forms);
  }
  MasterSet->ClearForwardFrameHistory();
  StartFrameHistory(name, newPosition);
}

void TfvFrame::StopRefresh() {
  if (RefreshTimer) RefreshTimer->SetEnabled(false);
}

void TfvFrame::LoadFromLink(const std::string& source, const std::string& destination, bool reload, bool bump) {
  TFrameSetViewer* control = Viewer();
  StopRefresh();
  const std::string oldName = Source;
  const std::string newName = source.empty() ? oldName : source;
  Source = newName;
  try {
    const bool changed = !SameText(newName, oldName);
    const bool plain = !MasterSet->IsHostServed() && (IsImageName(newName) || IsTextName(newName));
    RequestRecord record;
    bool served = false;
    bool frameSet = false;
    if (changed && !plain) {
      served = MasterSet->RequestDocument(newName, record);
      if (!served) {
        record = RequestRecord();
        record.FileName = newName;
      }
      try {
        frameSet = IsFrameSetDocument(
            control->parser_,
            SourceOf(record, record.Kind == 0 ? (record.FileName.empty() ? newName : record.FileName) : ""));
      } catch (const std::exception&) {
        throw EfvLoadError("Can't load: " + newName);
      }
    } else if (!changed) {
      frameSet = viewer == nullptr;
    }
    if (changed && (!viewer || frameSet)) {
      TPageViewerWidget* oldViewer = viewer;
      TSubFrameSet* oldSet = NestedSet;
      viewer = nullptr;
      NestedSet = nullptr;
      if (oldSet) MasterSet->RemoveFrameNames(oldSet);
      std::unique_ptr<TFormData> oldForms;
      std::int32_t oldPos = 0;
      if (oldViewer) {
        oldForms = oldViewer->FormValues();
        oldPos = oldViewer->DocumentPosition();
      }
      if (!frameSet) {
        CreateViewer();
        if (plain) {
          if (IsImageName(newName))
            viewer->LoadPictureFile(newName);
          else
            viewer->LoadPlainTextFile(newName);
        } else {
          LoadByKind(newName, destination, record, served);
        }
        control->AddVisitedLink(newName + destination);
        AddFrameHistory(newName, viewer->DocumentPosition(), nullptr, 0);
      } else {
        NestedSet = MakeNestedSet();
        TSubFrameSet* made = NestedSet;
        ParseFrameDocument(
            control->parser_, *control, made,
            SourceOf(record, record.Kind == 0 ? (record.FileName.empty() ? newName : record.FileName) : ""),
            [control, made](void* sender, const std::string& h, const std::string& n, const std::string& c) {
              control->FrameSetMeta(made, sender, h, n, c);
            });
        control->AddVisitedLink(newName);
        SetBevel(0);
        NestedSet->setGeometry(contentsRect());
        for (TFrameBase* child : NestedSet->Children) child->LoadFiles(nullptr);
        bool a = false, b = false;
        NestedSet->CheckNoResize(a, b);
        if (NestedSet->RefreshDelay > 0) NestedSet->StartRefreshTimer();
        AddFrameHistory(newName, 0, std::move(oldForms), oldPos);
      }
      if (NestedSet) {
        const QRect r = contentsRect();
        NestedSet->setGeometry(r);
        NestedSet->ArrangeFrames(0, 0, r.width(), r.height());
        NestedSet->ResizeFrames();
      } else if (viewer) {
        SetBevel(MasterSet->BorderSize);
        viewer->setGeometry(contentsRect());
        if (!destination.empty()) viewer->ScrollToName(destination);
      }
      if (oldViewer) {
        auto& vs = MasterSet->Viewers;
        vs.erase(std::remove(vs.begin(), vs.end(), oldViewer), vs.end());
        if (MasterSet->ActiveViewer == oldViewer) MasterSet->ActiveViewer = nullptr;
        auto& busy = control->processingViewers_;
        busy.erase(std::remove(busy.begin(), busy.end(), static_cast<TPageViewer*>(oldViewer)), busy.end());
        oldViewer->deleteLater();
        oldViewer->hide();
      } else if (oldSet) {
        oldSet->UnloadFiles();
        oldSet->hide();
      }
      MasterSet->CollectFrames();
      update();
    } else if (changed) {
      const std::int32_t oldPos = viewer->DocumentPosition();
      const std::string oldTitle = viewer->GetDocumentTitle();
      std::unique_ptr<TFormData> forms = viewer->FormValues();
      if (plain) {
        if (IsImageName(newName))
          viewer->LoadPictureFile(newName);
        else
          viewer->LoadPlainTextFile(newName + destination);
      } else {
        LoadByKind(newName, destination, record, served);
      }
      control->AddVisitedLink(newName + destination);
      if (MasterSet->Viewers.size() >= 2 && bump)
        AddFrameHistory(newName, viewer->DocumentPosition(), std::move(forms), oldPos);
      if (MasterSet->Viewers.size() == 1 && bump) {
        MasterSet->Source = viewer->CurrentFile().empty() ? newName : viewer->CurrentFile();
        MasterSet->Title = viewer->GetDocumentTitle();
        MasterSet->Base = viewer->Base();
        MasterSet->BaseTarget = viewer->BaseTarget();
        control->AddDocumentHistory(oldName, oldTitle, oldPos);
      }
    } else if (viewer) {
      const std::int32_t p = viewer->DocumentPosition();
      if (reload) {
        viewer->SetBase(MasterSet->Base);
        viewer->LoadFromFile(newName + destination);
        viewer->SetDocumentPosition(p);
      } else {
        viewer->ScrollToName(destination);
        if (bump && viewer->DocumentPosition() != p) AddFrameHistory(newName, viewer->DocumentPosition(), nullptr, p);
      }
      control->AddVisitedLink(newName + destination);
    } else if (NestedSet) {
      const std::vector<TFrameBase*> children = NestedSet->Children;
      for (TFrameBase* child : children)
        if (auto* f = dynamic_cast<TfvFrame*>(child); f && !SameText(f->Source, f->OrigSource))
          f->LoadFromLink(f->OrigSource, "", false, true);
    }
  } catch (...) {
    Source = oldName;
    throw;
  }
}

void TfvFrame::SetFrameHistoryIndex(int index) {
  if (index == FrameHistoryIndex || index < 0 || index >= static_cast<int>(FrameHistory.size())) return;
  TFrameSetViewer* control = Viewer();
  StopRefresh();
  THistoryEntry& current = FrameHistory[static_cast<std::size_t>(FrameHistoryIndex)];
  if (viewer) {
    current.Position->ScrollPosition = viewer->DocumentPosition();
    current.Position->SavedForms = viewer->FormValues();
  } else if (NestedSet) {
    NestedSet->UnloadFiles();
    MasterSet->RemoveFrameNames(NestedSet);
    NestedSet->hide();
    NestedSet = nullptr;
  }
  THistoryEntry& target = FrameHistory[static_cast<std::size_t>(index)];
  if (target.Set) {
    NestedSet = target.Set;
    NestedSet->show();
    NestedSet->ReloadFiles(-1);
    MasterSet->AddFrameNames(NestedSet);
    FreeViewer();
    SetBevel(0);
    const QRect r = contentsRect();
    NestedSet->setGeometry(r);
    NestedSet->ResizeFrames();
  } else {
    if (!viewer) {
      CreateViewer();
      SetBevel(MasterSet->BorderSize);
      viewer->setGeometry(contentsRect());
    }
    if (Source != target.Name) {
      LoadFromLink(target.Name, "", false, false);
      if (target.Position->SavedForms) {
        viewer->SetFormValues(*target.Position->SavedForms);
        target.Position->SavedForms.reset();
      }
    }
    viewer->SetDocumentPosition(target.Position->ScrollPosition);
  }
  Source = target.Name;
  FrameHistoryIndex = index;
  MasterSet->CollectFrames();
  control->FireHistoryChange();
  control->MarkVisitedLinks();
}

void TfvFrame::UnloadFiles() {
  StopRefresh();
  if (NestedSet) {
    NestedSet->UnloadFiles();
  } else if (viewer) {
    SavedPosition = viewer->DocumentPosition();
    SavedFormData = viewer->FormValues();
    viewer->Clear();
    viewer->OnSoundRequest = nullptr;
  }
  Unloaded = true;
}

void TfvFrame::ReloadFiles(int position) {
  if (Source.empty()) {
    Unloaded = false;
    return;
  }
  if (NestedSet) {
    for (TFrameBase* child : NestedSet->Children) child->ReloadFiles(position);
    bool a = false, b = false;
    NestedSet->CheckNoResize(a, b);
  } else if (viewer) {
    viewer->SetBase(MasterSet->Base);
    if (!MasterSet->IsHostServed() && (IsImageName(Source) || IsTextName(Source))) {
      try {
        if (IsImageName(Source))
          viewer->LoadPictureFile(Source);
        else
          viewer->LoadPlainTextFile(Source);
      } catch (const std::exception&) {
      }
    } else {
      try {
        RequestRecord record;
        const bool served = MasterSet->RequestDocument(Source, record);
        LoadByKind(Source, "", record, served);
        viewer->SetDocumentPosition(position < 0 ? SavedPosition : position);
        if (SavedFormData) {
          viewer->SetFormValues(*SavedFormData);
          SavedFormData.reset();
        }
      } catch (const std::exception&) {
        ShowErrorPage(Source, false);
      }
    }
  }
  Unloaded = false;
}

void TfvFrame::FrameMetaRefresh(int delay, const std::string& url) {
  TFrameSetViewer* control = Viewer();
  if (!(control->fvOptions() & fvMetaRefresh)) return;
  RefreshURL = url.empty() ? Source : control->ExpandFileName(url);
  if (!FileExists(RefreshURL) && !MasterSet->IsHostServed()) return;
  if (!RefreshTimer) {
    RefreshTimer = std::make_unique<TTimer>(nullptr, "frame refresh");
    RefreshTimer->OnTimer = [this] { RefreshTimerFired(); };
  }
  RefreshTimer->SetEnabled(false);
  RefreshTimer->SetInterval(RefreshInterval(delay));
  RefreshTimer->SetEnabled(true);
}

void TfvFrame::RefreshTimerFired() {
  StopRefresh();
  if (Unloaded) return;
  TFrameSetViewer* control = Viewer();
  try {
    if (MasterSet->Viewers.size() != 1)
      LoadFromLink(RefreshURL, "", true, true);
    else if (!SameText(RefreshURL, MasterSet->Source))
      control->LoadDocument(RefreshURL);
    else
      control->Reload();
  } catch (const std::exception&) {
    // A refresh that cannot load leaves the page as it is.
  }
}

// ================================================================ TSubFrameSet

TSubFrameSet::TSubFrameSet(QWidget* owner, TFrameSet* master) : TFrameBase(owner, master ? master : nullptr) {
  ++liveSets;
  if (auto* f = dynamic_cast<TFrameBase*>(owner)) FrameCharSet = f->FrameCharSet;
  if (master) BorderSize = master->BorderSize;
  Geometry.Clear();
  SetBevel(0);
}

TSubFrameSet::~TSubFrameSet() {
  --liveSets;
  StopRefresh();
}

TfvFrame* TSubFrameSet::AddFrame(TAttributeList* attributes, const std::string& documentName) {
  if (static_cast<int>(Children.size()) >= kMaxFrameChildren) return nullptr;
  auto* frame = new TfvFrame(this, attributes, documentName);
  Children.push_back(frame);
  frame->setGeometry(OuterBorder, OuterBorder, std::max(0, width() - 2 * OuterBorder),
                     std::max(0, height() - 2 * OuterBorder));
  frame->show();
  return frame;
}

void TSubFrameSet::ApplyAttributes(TAttributeList& attributes) {
  if (const TAttribute* rows = attributes.Find(syRows)) {
    Geometry.Rows = true;
    ParseDimensionList(rows->Text, Geometry.Dims);
  }
  if (const TAttribute* cols = attributes.Find(syCols); cols && Geometry.DimCount() <= 1) {
    Geometry.Rows = false;
    Geometry.Dims.clear();
    ParseDimensionList(cols->Text, Geometry.Dims);
  }
  if (MasterSet == this && !(Viewer()->fvOptions() & fvNoBorder)) {
    const TAttribute* border = attributes.Find(syBorder);
    if (!border) border = attributes.Find(syFrameborder);
    if (border) {
      BorderSize = std::max(0, border->Number);
      OuterBorder = std::max(2 - BorderSize, 0);
      SetBevel(OuterBorder);
    } else {
      BorderSize = 2;
    }
  }
}

void TSubFrameSet::FinishFrameSet() {
  const int want = Geometry.Finish(static_cast<int>(Children.size()));
  while (static_cast<int>(Children.size()) < want) AddFrame(nullptr, "");
  Base = Viewer()->parser_.BaseUrl().empty() ? Viewer()->fallbackBase_ : Viewer()->parser_.BaseUrl();
  BaseTarget = Viewer()->parser_.BaseTarget();
}

void TSubFrameSet::ClearFrames() {
  StopRefresh();
  // The click being handled may come from one of these frames' viewers: they
  // go once it has returned.
  for (auto it = Children.rbegin(); it != Children.rend(); ++it) {
    (*it)->hide();
    (*it)->deleteLater();
  }
  Children.clear();
  Geometry.Clear();
  FirstTime = true;
  Base.clear();
  BaseTarget.clear();
}

void TSubFrameSet::ArrangeFrames(int left, int top, int width, int height) {
  Geometry.Arrange(Geometry.Rows ? height : width);
  int sum = 0;
  for (std::size_t k = 0; k < Children.size() && k < Geometry.Sizes.size(); ++k) {
    const int s = Geometry.Sizes[k];
    if (Geometry.Rows)
      Children[k]->ArrangeFrames(left, top + sum, width, s);
    else
      Children[k]->ArrangeFrames(left + sum, top, s, height);
    sum += s;
  }
}

void TSubFrameSet::ResizeFrames() {
  if (Children.empty()) return;
  const QRect r = rect().adjusted(OuterBorder, OuterBorder, -OuterBorder, -OuterBorder);
  const int len = Geometry.Rows ? r.height() : r.width();
  const auto places = Geometry.Resize(len);
  for (std::size_t k = 0; k < Children.size() && k < places.size(); ++k) {
    if (Geometry.Rows)
      Children[k]->setGeometry(r.left(), r.top() + places[k].first, r.width(), places[k].second);
    else
      Children[k]->setGeometry(r.left() + places[k].first, r.top(), places[k].second, r.height());
  }
}

void TSubFrameSet::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  ResizeFrames();
}

void TSubFrameSet::CollectFrames() {
  for (TFrameBase* child : Children) child->CollectFrames();
}

bool TSubFrameSet::CheckNoResize(bool& firstFixed, bool& lastFixed) {
  bool result = false;
  firstFixed = lastFixed = false;
  Geometry.Fixed.assign(static_cast<std::size_t>(Geometry.DimCount()) + 2, false);
  for (std::size_t k = 0; k < Children.size(); ++k) {
    bool a = false, b = false;
    if (Children[k]->CheckNoResize(a, b)) {
      result = true;
      Geometry.Fixed[k] = true;
      Geometry.Fixed[k + 1] = true;
    }
    if (k == 0) firstFixed = a;
    if (k + 1 == Children.size()) lastFixed = b;
  }
  return result;
}

void TSubFrameSet::LoadFiles(RequestRecord*) {
  for (TFrameBase* child : Children) child->LoadFiles(nullptr);
}

void TSubFrameSet::UnloadFiles() {
  StopRefresh();
  for (TFrameBase* child : Children) child->UnloadFiles();
  if (Viewer()->OnSoundRequest) Viewer()->OnSoundRequest(Viewer(), "", 0, true);
  Unloaded = true;
}

void TSubFrameSet::ReloadFiles(int position) {
  for (TFrameBase* child : Children) child->ReloadFiles(position);
  if (RefreshDelay > 0 && RefreshTimer) StartRefreshTimer();
  Unloaded = false;
}

bool TSubFrameSet::NearOuterEdge(int x, int y) const {
  return std::abs(x) < 4 || std::abs(y) < 4 || std::abs(x - width()) < 4 || std::abs(y - height()) < 4;
}

bool TSubFrameSet::PassToParent(int kind, QWidget* sender, Qt::MouseButton button, int x, int y) {
  auto* parent = dynamic_cast<TFrameBase*>(parentWidget());
  if (!parent || MasterSet == this) return false;
  const int px = x + this->x(), py = y + this->y();
  if (auto* frame = dynamic_cast<TfvFrame*>(parent)) {
    // The frame that holds this set hands it on to its own set.
    if (kind == 0) frame->FrameMouseDown(sender, button, px, py);
    if (kind == 1) frame->OwnerSet->FrameMouseMove(sender, px + frame->x(), py + frame->y());
    if (kind == 2) frame->FrameMouseUp(sender, button, px, py);
    return true;
  }
  if (kind == 0) parent->FrameMouseDown(sender, button, px, py);
  if (kind == 1) parent->FrameMouseMove(sender, px, py);
  if (kind == 2) parent->FrameMouseUp(sender, button, px, py);
  return true;
}

void TSubFrameSet::ShowDragLine(int p) {
  if (!DragLine) {
    DragLine = new QWidget(this);
    DragLine->setAutoFillBackground(true);
    QPalette pal = DragLine->palette();
    pal.setColor(QPalette::Window, Qt::black);
    DragLine->setPalette(pal);
    DragLine->setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  if (Geometry.Rows)
    DragLine->setGeometry(0, OuterBorder + p - 1, width(), 2);
  else
    DragLine->setGeometry(OuterBorder + p - 1, 0, 2, height());
  DragLine->raise();
  DragLine->show();
}

void TSubFrameSet::FrameMouseMove(QWidget* sender, int x, int y) {
  TFrameSetViewer* control = Viewer();
  // Boundaries are counted from inside the outer border.
  const int p = (Geometry.Rows ? y : x) - OuterBorder;
  if (MasterSet->DragSet == this) {
    std::int32_t low = 0, high = 0;
    Geometry.DragRange(low, high);
    ShowDragLine(std::clamp(p, low, high));
    return;
  }
  if (MasterSet->DragSet) {
    // The drag belongs to another set: hand the point over in its terms.
    TSubFrameSet* drag = MasterSet->DragSet;
    const QPoint p = drag->mapFrom(MasterSet, mapTo(MasterSet, QPoint(x, y)));
    drag->FrameMouseMove(sender, p.x(), p.y());
    return;
  }
  if (NearOuterEdge(x, y) && PassToParent(1, sender, Qt::NoButton, x, y)) return;
  const bool split = Geometry.CanDragAt(p);
  Qt::CursorShape shape = split ? (Geometry.Rows ? Qt::SplitVCursor : Qt::SplitHCursor) : Qt::IBeamCursor;
  if (MasterSet == this && (Geometry.DragIndex == 0 || Geometry.DragIndex == Geometry.DimCount()))
    shape = Qt::IBeamCursor;
  (void)control;
  if (sender) sender->setCursor(shape);
}

void TSubFrameSet::FrameMouseDown(QWidget* sender, Qt::MouseButton button, int x, int y) {
  if (button != Qt::LeftButton) return;
  if (NearOuterEdge(x, y) && PassToParent(0, sender, button, x, y)) return;
  if (!sender) return;
  const Qt::CursorShape shape = sender->cursor().shape();
  if (shape != Qt::SplitHCursor && shape != Qt::SplitVCursor) return;
  // The boundary under the mouse is the one the cursor showed.
  const int p = (Geometry.Rows ? y : x) - OuterBorder;
  if (!Geometry.CanDragAt(p)) return;
  MasterSet->DragSet = this;
  std::int32_t low = 0, high = 0;
  Geometry.DragRange(low, high);
  ShowDragLine(std::clamp(p, low, high));
}

void TSubFrameSet::FrameMouseUp(QWidget* sender, Qt::MouseButton button, int x, int y) {
  if (button != Qt::LeftButton) return;
  if (MasterSet->DragSet && MasterSet->DragSet != this) {
    TSubFrameSet* drag = MasterSet->DragSet;
    const QPoint p = drag->mapFrom(MasterSet, mapTo(MasterSet, QPoint(x, y)));
    drag->FrameMouseUp(sender, button, p.x(), p.y());
    return;
  }
  if (MasterSet->DragSet != this) {
    PassToParent(2, sender, button, x, y);
    return;
  }
  MasterSet->DragSet = nullptr;
  if (DragLine) DragLine->hide();
  std::int32_t low = 0, high = 0;
  Geometry.DragRange(low, high);
  Geometry.FinishDrag(std::clamp((Geometry.Rows ? y : x) - OuterBorder, low, high));
  ResizeFrames();
  update();
}

void TSubFrameSet::mousePressEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  FrameMouseDown(this, event->button(), p.x(), p.y());
}

void TSubFrameSet::mouseMoveEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  FrameMouseMove(this, p.x(), p.y());
}

void TSubFrameSet::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  FrameMouseUp(this, event->button(), p.x(), p.y());
}

void TSubFrameSet::StopRefresh() {
  if (RefreshTimer) RefreshTimer->SetEnabled(false);
}

void TSubFrameSet::StartRefreshTimer() {
  RefreshPath = ToSlashes(UrlToDosName(RefreshURL));
  if (!RefreshPath.empty() && !IsAbsolutePath(RefreshPath) && !MasterSet->IsHostServed()) {
    // A relative address counts from the frame-set document's folder.
    auto* frame = dynamic_cast<TfvFrame*>(parentWidget());
    const std::string document = frame ? frame->Source : MasterSet->Source;
    RefreshPath = ExtractFilePath(document) + RefreshPath;
  }
  std::string file, destination;
  SplitDestination(RefreshPath, file, destination);
  if (!FileExists(file)) return;
  if (!RefreshTimer) {
    RefreshTimer = std::make_unique<TTimer>(nullptr, "frame set refresh");
    RefreshTimer->OnTimer = [this] { RefreshTimerFired(); };
  }
  RefreshTimer->SetEnabled(false);
  RefreshTimer->SetInterval(RefreshInterval(RefreshDelay));
  RefreshTimer->SetEnabled(true);
}

void TSubFrameSet::RefreshTimerFired() {
  StopRefresh();
  if (Unloaded) return;
  if (auto* frame = dynamic_cast<TfvFrame*>(parentWidget())) {
    std::string name, destination;
    SplitDestination(RefreshPath, name, destination);
    try {
      frame->LoadFromLink(name, destination, true, true);
    } catch (const std::exception&) {
    }
  }
}

// ================================================================ TFrameSet

TFrameSet::TFrameSet(TFrameSetViewer* owner) : TSubFrameSet(owner, nullptr), FrameViewer(owner) {
  MasterSet = this;
  FrameCharSet = owner->CharSet();
  BorderSize = (owner->fvOptions() & fvNoBorder) ? 0 : 2;
}

TFrameSet::~TFrameSet() {
  // The children (those waiting to be deleted too) go before the lists they
  // report to.
  StopRefresh();
  Children.clear();
  for (TFrameBase* child : findChildren<TFrameBase*>(Qt::FindDirectChildrenOnly)) delete child;
}

void TFrameSet::ClearFrames() {
  TSubFrameSet::ClearFrames();
  FrameNames.clear();
  Viewers.clear();
  AllFrames.clear();
  DragSet = nullptr;
  Title.clear();
  Source.clear();
  PriorWidth = PriorHeight = 0;
  ActiveViewer = nullptr;
}

void TFrameSet::FinishFrameSet() {
  Title = FrameViewer->parser_.Title();
  TSubFrameSet::FinishFrameSet();
  const QRect r = rect().adjusted(OuterBorder, OuterBorder, -OuterBorder, -OuterBorder);
  ArrangeFrames(r.left(), r.top(), r.width(), r.height());
}

void TFrameSet::FrameSetResize() {
  const QRect r = rect().adjusted(OuterBorder, OuterBorder, -OuterBorder, -OuterBorder);
  if (r.width() != PriorWidth || r.height() != PriorHeight) {
    ArrangeFrames(r.left(), r.top(), r.width(), r.height());
    ResizeFrames();
  }
  PriorWidth = r.width();
  PriorHeight = r.height();
}

void TFrameSet::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  FrameSetResize();
}

void TFrameSet::RefreshTimerFired() {
  StopRefresh();
  if (FrameViewer->CurrentSet() != this) return;
  try {
    FrameViewer->LoadDocument(RefreshPath);
  } catch (const std::exception&) {
  }
}

TPageViewerWidget* TFrameSet::GetActiveViewer() const { return Viewers.size() == 1 ? Viewers[0] : ActiveViewer; }

bool TFrameSet::IsHostServed() const {
  const TFrameSetViewer* c = FrameViewer;
  return c->OnStringsRequest || c->OnStreamRequest || c->OnBufferRequest || c->OnFileRequest;
}

bool TFrameSet::RequestDocument(const std::string& name, RequestRecord& record) {
  record = RequestRecord();
  TFrameSetViewer* c = FrameViewer;
  if (c->OnStringsRequest) {
    TStringList* strings = nullptr;
    c->OnStringsRequest(this, name, strings);
    record.Kind = 2;
    record.Strings = strings;
    return strings != nullptr;
  }
  if (c->OnStreamRequest) {
    TStream* stream = nullptr;
    c->OnStreamRequest(this, name, stream);
    record.Kind = 3;
    record.Stream = stream;
    return stream != nullptr;
  }
  if (c->OnBufferRequest) {
    const char* buffer = nullptr;
    int size = 0;
    c->OnBufferRequest(this, name, buffer, size);
    if (size > 0 && buffer) {
      record.Kind = 1;
      record.Buffer = buffer;
      record.BufferSize = size;
      return true;
    }
    return false;
  }
  if (c->OnFileRequest) {
    std::string newName;
    c->OnFileRequest(this, name, newName);
    record.Kind = 0;
    record.FileName = newName;
    return !newName.empty();
  }
  return false;
}

TfvFrame* TFrameSet::FindFrame(const std::string& name) const {
  const std::string key = UpperName(name);
  for (const auto& [n, f] : FrameNames)
    if (n == key) return f;
  return nullptr;
}

void TFrameSet::AddFrameName(const std::string& name, TfvFrame* frame) {
  if (!FindFrame(name)) FrameNames.emplace_back(UpperName(name), frame);
}

void TFrameSet::RemoveFrameName(const std::string& name, TfvFrame* frame) {
  const std::string key = UpperName(name);
  for (auto it = FrameNames.begin(); it != FrameNames.end(); ++it)
    if (it->first == key) {
      if (!frame || it->second == frame) FrameNames.erase(it);
      return;
    }
}

void TFrameSet::AddFrameNames(TSubFrameSet* set) {
  for (TFrameBase* child : set->Children) {
    if (auto* f = dynamic_cast<TfvFrame*>(child)) {
      if (!f->FrameName.empty()) AddFrameName(f->FrameName, f);
      if (f->NestedSet) AddFrameNames(f->NestedSet);
    } else if (auto* s = dynamic_cast<TSubFrameSet*>(child)) {
      AddFrameNames(s);
    }
  }
}

void TFrameSet::RemoveFrameNames(TSubFrameSet* set) {
  for (TFrameBase* child : set->Children) {
    if (auto* f = dynamic_cast<TfvFrame*>(child)) {
      if (!f->FrameName.empty()) RemoveFrameName(f->FrameName, nullptr);
      if (f->NestedSet) RemoveFrameNames(f->NestedSet);
    } else if (auto* s = dynamic_cast<TSubFrameSet*>(child)) {
      RemoveFrameNames(s);
    }
  }
}

void TFrameSet::CollectFrames() {
  AllFrames.clear();
  TSubFrameSet::CollectFrames();
}

void TFrameSet::ClearForwardFrameHistory() {
  std::vector<TSubFrameSet*> dropped;
  for (TfvFrame* f : AllFrames) {
    for (int i = 0; i < f->FrameHistoryIndex; ++i) {
      TSubFrameSet* s = f->FrameHistory[static_cast<std::size_t>(i)].Set;
      if (s && std::find(dropped.begin(), dropped.end(), s) == dropped.end()) dropped.push_back(s);
    }
    f->FrameHistory.erase(f->FrameHistory.begin(), f->FrameHistory.begin() + f->FrameHistoryIndex);
    f->FrameHistoryIndex = 0;
  }
  for (TfvFrame* f : AllFrames)
    for (const TfvFrame::THistoryEntry& e : f->FrameHistory)
      dropped.erase(std::remove(dropped.begin(), dropped.end(), e.Set), dropped.end());
  for (TSubFrameSet* s : dropped)
    if (auto* f = dynamic_cast<TfvFrame*>(s->parentWidget()); !f || f->NestedSet != s) delete s;
}

void TFrameSet::LoadFromFile(const std::string& name, const std::string& destination) {
  ClearFrames();
  NestLevel = 0;
  RequestRecord record;
  const bool plain = !IsHostServed() && (IsImageName(name) || IsTextName(name));
  bool served = false;
  if (plain) {
    record.FileName = FullPath(name);
    Source = record.FileName;
  } else if (RequestDocument(name, record)) {
    Source = name;
    served = true;
  } else {
    record = RequestRecord();
    record.FileName = FullPath(name);
    Source = record.FileName;
  }
  RefreshDelay = 0;
  TFrameSetViewer* control = FrameViewer;
  const TFrameDocumentSource source = SourceOf(record, record.Kind == 0 ? record.FileName : "");
  if (!plain && IsFrameSetDocument(control->parser_, source)) {
    ParseFrameDocument(control->parser_, *control, this, source,
                       [control, this](void* sender, const std::string& h, const std::string& n, const std::string& c) {
                         control->FrameSetMeta(this, sender, h, n, c);
                       });
    for (TFrameBase* child : Children) child->LoadFiles(nullptr);
    PriorWidth = PriorHeight = -1;
    FrameSetResize();
    bool a = false, b = false;
    CheckNoResize(a, b);
    if (RefreshDelay > 0) StartRefreshTimer();
    return;
  }
  TfvFrame* frame = AddFrame(nullptr, "");
  if (served) {
    frame->Source = name;
  } else {
    frame->Source = record.FileName;
  }
  frame->Destination = destination;
  FinishFrameSet();
  PriorWidth = PriorHeight = -1;
  FrameSetResize();
  frame->LoadFiles(served ? &record : nullptr);
  if (frame->viewer) {
    Title = frame->viewer->GetDocumentTitle();
    BaseTarget = frame->viewer->BaseTarget();
  }
}

// ================================================================ TFrameSetViewer

TFrameSetViewer::TFrameSetViewer(QWidget* parent) : QWidget(parent) {
  resize(150, 150);
  imageCache_ = std::make_shared<TStringBitmapList>();
  setFocusPolicy(Qt::NoFocus);
  currentSet_ = NewFrameSet();
  currentSet_->OuterBorder = 2;
  currentSet_->SetBevel(2);
  currentSet_->show();
}

TFrameSetViewer::~TFrameSetViewer() {
  std::set<TFrameSet*> sets;
  for (const THistoryStep& step : history_) sets.insert(step.Set);
  sets.insert(currentSet_);
  history_.clear();
  // Sets waiting to be deleted as well.
  for (TFrameSet* s : findChildren<TFrameSet*>(Qt::FindDirectChildrenOnly)) sets.insert(s);
  for (TFrameSet* s : sets) delete s;
}

void TFrameSetViewer::DisposeFrameSet(TFrameSet* set) {
  // The click being handled may come from a viewer of this set.
  set->hide();
  set->deleteLater();
}

TFrameSet* TFrameSetViewer::NewFrameSet() {
  auto* set = new TFrameSet(this);
  set->setGeometry(rect());
  return set;
}

void TFrameSetViewer::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  p.fillRect(event->rect(), ToQColor(defBackground_));
}

void TFrameSetViewer::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (currentSet_) currentSet_->setGeometry(rect());
}

void TFrameSetViewer::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  if (TPageViewerWidget* v = GetActiveViewer()) v->setFocus();
}

// ---- building

TfvFrame* TFrameSetViewer::AddFrame(TSubFrameSet* set, TAttributeList& attributes, const std::string& documentName) {
  return set->AddFrame(&attributes, documentName);
}

TSubFrameSet* TFrameSetViewer::AddNestedFrameSet(TSubFrameSet* set) {
  // A set full of children takes no more; its elements are read but dropped.
  auto* nested = new TSubFrameSet(set, currentSet_ && set->MasterSet ? set->MasterSet : currentSet_);
  if (static_cast<int>(set->Children.size()) < kMaxFrameChildren) {
    set->Children.push_back(nested);
    nested->setGeometry(set->OuterBorder, set->OuterBorder, std::max(0, set->width() - 2 * set->OuterBorder),
                        std::max(0, set->height() - 2 * set->OuterBorder));
    nested->show();
  } else {
    nested->hide();
    nested->deleteLater();
  }
  return nested;
}

void TFrameSetViewer::ApplyFrameSetAttributes(TSubFrameSet* set, TAttributeList& attributes) {
  set->ApplyAttributes(attributes);
}

void TFrameSetViewer::FinishFrameSet(TSubFrameSet* set) { set->FinishFrameSet(); }

// ---- viewers

void TFrameSetViewer::SetupViewer(TfvFrame* frame, TPageViewerWidget* v) {
  v->SetDefBackground(defBackground_);
  v->SetViewImages(viewImages_);
  v->ShareImageCache(imageCache_);
  v->SetImageCacheCount(imageCacheCount_);
  v->SetNoSelect(noSelect_);
  v->DefFontColor = defFontColor_;
  v->SetDefHotSpotColor(hotSpotColor_);
  v->SetDefVisitedLinkColor(visitedColor_);
  v->SetDefOverLinkColor(overLinkColor_);
  v->DefFontName = defFontName_;
  v->SetDefPreFontName(defPreFontName_);
  v->SetDefFontSize(defFontSize_);
  v->PrintMarginLeft = PrintMarginLeft;
  v->PrintMarginRight = PrintMarginRight;
  v->PrintMarginTop = PrintMarginTop;
  v->PrintMarginBottom = PrintMarginBottom;
  v->SetHistoryMaxCount(historyMaxCount_);
  v->SetServerRoot(serverRoot_);
  ThtmlViewerOptions o = 0;
  if (options_ & fvOverLinksActive) o |= htOverLinksActive;
  if (options_ & fvNoLinkUnderline) o |= htNoLinkUnderline;
  if (options_ & fvPrintTableBackground) o |= htPrintTableBackground;
  if (options_ & fvPrintMonochromeBlack) o |= htPrintMonochromeBlack;
  if (options_ & fvShowVScroll) o |= htShowVScroll;
  v->SetHtOptions(o);
  v->CharSet = frame->FrameCharSet;
  v->SetMarginWidth(frame->FrameMarginWidth);
  v->SetMarginHeight(frame->FrameMarginHeight);
  if (frame->NoScroll) v->SetScrollBars(ssNone);
  if (frame->MasterSet->BorderSize == 0) v->SetBorderStyle(htNone);
  v->OwnerFrame = frame;
  v->OnHotSpotClick = [this](TPageViewer* sender, const std::string& url, bool& handled) {
    FrameHotSpotClick(sender, url, handled);
  };
  v->OnHotSpotCovered = [this](TPageViewer* sender, const std::string& url) {
    if (OnHotSpotTargetCovered) OnHotSpotTargetCovered(sender, sender->HoverTarget, url);
  };
  v->OnProcessing = [this](TPageViewer* sender, bool on) { FrameProcessing(sender, on); };
  v->OnMetaRefresh = [frame](TPageViewer*, int delay, const std::string& url) { frame->FrameMetaRefresh(delay, url); };
  CopyEvents(v);
  v->OnInclude = OnInclude;
  v->OnMouseDown = OnMouseDown;
  v->OnMouseMove = OnMouseMove;
  v->OnMouseUp = OnMouseUp;
  if (OnMeta)
    v->OnMeta = [this](TPageViewer* s, const std::string& h, const std::string& n, const std::string& c) {
      OnMeta(s, h, n, c);
    };
  if (frame->MasterSet->IsHostServed())
    v->OnhtStreamRequest = [this](TPageViewer*, const std::string& src, TStream*& stream) {
      FrameStreamRequest(src, stream);
    };
  // The viewer that takes the focus is the active one.
  QObject::connect(qApp, &QApplication::focusChanged, v, [v, frame](QWidget*, QWidget* now) {
    if (now && (now == v || v->isAncestorOf(now))) frame->MasterSet->ActiveViewer = v;
  });
}

void TFrameSetViewer::CopyEvents(TPageViewerWidget* v) {
  v->OnFormSubmit = OnFormSubmit;
  v->FormSubmitChanged();
  v->OnImageClick = OnImageClick;
  v->OnImageOver = OnImageOver;
  v->OnRightClick = OnRightClick;
  v->OnMouseDouble = OnMouseDouble;
  v->OnBitmapRequest = OnBitmapRequest;
  v->OnImageRequest = OnImageRequest;
  v->OnScript = OnScript;
  v->OnObjectClick = OnObjectClick;
  v->OnPanelCreate = OnPanelCreate;
  v->OnPanelDestroy = OnPanelDestroy;
  v->OnPanelPrint = OnPanelPrint;
  v->OnParseBegin = OnParseBegin;
  FrameDragRelays(v);
}

void TFrameSetViewer::FrameDragRelays(TPageViewerWidget* v) {
  if (onDragOver_)
    v->SetOnDragOver([this](QWidget*, const TDropData& data, int x, int y, TDragState state, bool& accept) {
      if (onDragOver_) onDragOver_(this, data, x, y, state, accept);
    });
  else
    v->SetOnDragOver(nullptr);
  if (onDragDrop_)
    v->SetOnDragDrop([this](QWidget*, const TDropData& data, int x, int y) {
      if (onDragDrop_) onDragDrop_(this, data, x, y);
    });
  else
    v->SetOnDragDrop(nullptr);
}

void TFrameSetViewer::ViewerEventsChanged() {
  for (TPageViewerWidget* v : currentSet_->Viewers) CopyEvents(v);
}

void TFrameSetViewer::Print(int fromPage, int toPage) {
  if (TPageViewerWidget* v = GetActiveViewer()) v->Print(fromPage, toPage);
}

std::vector<std::pair<std::string, TPageViewerWidget*>> TFrameSetViewer::GetViewerEdges() const {
  std::vector<std::pair<std::string, TPageViewerWidget*>> edges;
  const QRect set(currentSet_->mapToGlobal(QPoint(0, 0)), currentSet_->size());
  for (TPageViewerWidget* v : currentSet_->Viewers) {
    if (!v->Document || v->Document->Items.empty()) continue;
    QWidget* frame = v->parentWidget();
    const QRect r(frame->mapToGlobal(QPoint(0, 0)), frame->size());
    std::string e;
    if (std::abs(r.left() - set.left()) <= 2) e += "l";
    if (std::abs(r.top() - set.top()) <= 2) e += "t";
    if (std::abs(r.left() + r.width() - set.left() - set.width()) <= 2) e += "r";
    if (std::abs(r.top() + r.height() - set.top() - set.height()) <= 2) e += "b";
    edges.emplace_back(e, v);
  }
  return edges;
}

int TFrameSetViewer::GetViewerCount() const { return static_cast<int>(currentSet_->Viewers.size()); }
TPageViewerWidget* TFrameSetViewer::GetViewer(int index) const {
  return currentSet_->Viewers.at(static_cast<std::size_t>(index));
}
TPageViewerWidget* TFrameSetViewer::GetActiveViewer() const { return currentSet_->GetActiveViewer(); }

TPageViewerWidget* TFrameSetViewer::GetViewerOfFrame(const std::string& name) const {
  if (!currentSet_) return nullptr;
  TfvFrame* f = currentSet_->FindFrame(name);
  if (!f || f->NestedSet) return nullptr;
  return f->viewer;
}

std::string TFrameSetViewer::GetDocumentTitle() const { return currentSet_->Title; }
std::string TFrameSetViewer::GetCurrentFile() const { return currentSet_->Source; }

std::string TFrameSetViewer::GetActiveBase() const {
  TPageViewerWidget* v = GetActiveViewer();
  if (!v) return {};
  if (!v->Base().empty()) return v->Base();
  if (auto* f = static_cast<TfvFrame*>(v->OwnerFrame)) return f->OwnerSet->Base;
  return {};
}

std::string TFrameSetViewer::ExpandFileName(const std::string& name) {
  std::string s = ToSlashes(RootedDosName(TrimBlanks(name), serverRoot_));
  if (IsAbsolutePath(s) || (s.size() >= 2 && s[1] == ':')) return s;
  const std::string base = GetActiveBase();
  if (SameText(base, "DosPath")) return s;
  if (!base.empty()) return ExtractFilePath(ToSlashes(UrlToDosName(base))) + s;
  if (TPageViewerWidget* v = GetActiveViewer()) return v->ExpandLinkName(s);
  return ExtractFilePath(currentSet_->Source) + s;
}

// ---- processing state

void TFrameSetViewer::SetProcessingState(bool own, bool viewers) {
  const bool before = Processing || ViewersBusy;
  Processing = own;
  ViewersBusy = viewers;
  if ((own || viewers) != before && OnProcessing) OnProcessing(this, own || viewers);
}

void TFrameSetViewer::SetProcessing(bool on) {
  Processing = on;
  if (OnProcessing) OnProcessing(this, on);
}

void TFrameSetViewer::FrameProcessing(TPageViewer* sender, bool on) {
  auto it = std::find(processingViewers_.begin(), processingViewers_.end(), sender);
  if (on && it == processingViewers_.end()) processingViewers_.push_back(sender);
  if (!on && it != processingViewers_.end()) processingViewers_.erase(it);
  SetProcessingState(Processing, !processingViewers_.empty());
}

void TFrameSetViewer::FireHistoryChange() {
  if (OnHistoryChange) OnHistoryChange(this);
}

void TFrameSetViewer::FireSound() {
  if (OnSoundRequest) OnSoundRequest(this, "", 0, true);
}

// ---- requests

void TFrameSetViewer::FrameStreamRequest(const std::string& name, TStream*& stream) {
  stream = nullptr;
  RequestRecord r;
  if (!currentSet_->RequestDocument(name, r)) return;
  if (!responseStream_) responseStream_ = std::make_unique<TMemoryStream>();
  responseStream_->Clear();
  switch (r.Kind) {
    case 0: responseStream_->LoadFromFile(r.FileName); break;
    case 1: responseStream_->Write(r.Buffer, r.BufferSize); break;
    case 2: {
      const std::string text = r.Strings->Text();
      responseStream_->Write(text.data(), static_cast<std::int64_t>(text.size()));
      break;
    }
    default:
      r.Stream->Seek(0, SeekOrigin::Beginning);
      responseStream_->LoadFromStream(*r.Stream);
      break;
  }
  responseStream_->Seek(0, SeekOrigin::Beginning);
  stream = responseStream_.get();
}

void TFrameSetViewer::FrameSetMeta(TSubFrameSet* set, void* sender, const std::string& httpEq, const std::string& name,
                                   const std::string& content) {
  if (OnMeta) OnMeta(sender, httpEq, name, content);
  if (!(options_ & fvMetaRefresh) || !SameText(httpEq, "refresh")) return;
  const TRefreshContent r = ParseRefreshContent(content);
  if (r.Delay < 0) return;
  if (r.HasUrl) {
    set->RefreshURL = r.Url;
  } else if (auto* f = dynamic_cast<TfvFrame*>(set->parentWidget())) {
    set->RefreshURL = f->Source;
  } else {
    set->RefreshURL.clear();
  }
  set->RefreshDelay = r.Delay == 0 ? 1 : r.Delay;
}

// ---- loading

void TFrameSetViewer::LoadURL(const std::string& url) {
  if (!currentSet_->IsHostServed()) return;
  LoadDocument(url);
}

void TFrameSetViewer::LoadFromFile(const std::string& name) {
  if (IsBusy()) return;
  std::string n, d;
  SplitDestination(name, n, d);
  if (!FileExists(n)) throw EfvLoadError("Can't locate file: " + n);
  LoadDocument(name);
}

void TFrameSetViewer::MakeCurrent(TFrameSet* set) {
  currentSet_ = set;
  set->setGeometry(rect());
}

void TFrameSetViewer::LoadDocument(const std::string& name) {
  SetProcessing(true);
  try {
    std::string n, d;
    SplitDestination(name, n, d);
    processingViewers_.clear();
    FireSound();
    if (!SameText(n, currentSet_->Source)) {
      TFrameSet* old = currentSet_;
      TFrameSet* set = NewFrameSet();
      set->OuterBorder = old->OuterBorder;
      set->SetBevel(old->OuterBorder);
      MakeCurrent(set);
      set->stackUnder(old);
      set->show();
      try {
        set->LoadFromFile(n, d);
      } catch (...) {
        delete set;
        currentSet_ = old;
        throw;
      }
      const std::int32_t oldPos = old->Viewers.size() == 1 ? old->Viewers[0]->DocumentPosition() : 0;
      old->UnloadFiles();
      setUpdatesEnabled(false);
      set->raise();
      setUpdatesEnabled(true);
      old->hide();
      update();
      PushFrameSetHistory(old, oldPos);
    } else {
      const std::int32_t oldPos = currentSet_->Viewers.size() == 1 ? currentSet_->Viewers[0]->DocumentPosition() : 0;
      setUpdatesEnabled(false);
      try {
        currentSet_->LoadFromFile(n, d);
      } catch (...) {
        setUpdatesEnabled(true);
        throw;
      }
      setUpdatesEnabled(true);
      RefreshCurrentHistory(oldPos);
    }
    AddVisitedLink(n + d);
    MarkVisitedLinks();
  } catch (...) {
    SetProcessing(false);
    throw;
  }
  SetProcessing(false);
}

void TFrameSetViewer::Reload() {
  SetProcessing(true);
  processingViewers_.clear();
  currentSet_->UnloadFiles();
  currentSet_->ReloadFiles(-1);
  MarkVisitedLinks();
  SetProcessing(false);
}

void TFrameSetViewer::Clear() {
  if (IsBusy()) return;
  while (!history_.empty()) {
    TFrameSet* s = history_.back().Set;
    history_.pop_back();
    if (s != currentSet_) ReleaseFrameSet(s);
  }
  currentSet_->ClearFrames();
  currentSet_->OuterBorder = 2;
  currentSet_->SetBevel(2);
  imageCache_->Clear();
  ClickedURL.clear();
  ClickedTarget.clear();
  fallbackBase_.clear();
  historyIndex_ = 0;
  FireHistoryChange();
  visited_.clear();
}

// ---- history

void TFrameSetViewer::ReleaseFrameSet(TFrameSet* set) {
  if (!set || set == currentSet_) return;
  for (const THistoryStep& step : history_)
    if (step.Set == set) return;
  DisposeFrameSet(set);
}

void TFrameSetViewer::DeleteHistoryEntry(std::size_t index) {
  TFrameSet* s = history_[index].Set;
  history_.erase(history_.begin() + static_cast<std::ptrdiff_t>(index));
  ReleaseFrameSet(s);
}

void TFrameSetViewer::PushFrameSetHistory(TFrameSet* old, std::int32_t oldPos) {
  if (historyMaxCount_ > 0 && !currentSet_->Source.empty()) {
    if (!history_.empty()) {
      THistoryStep& e = history_[static_cast<std::size_t>(historyIndex_)];
      TFrameSet* was = e.Set;
      e = {old->Source, old, old->Title, oldPos};
      old->ClearForwardFrameHistory();
      ReleaseFrameSet(was);
    } else {
      DisposeFrameSet(old);
    }
    for (int i = historyIndex_ - 1; i >= 0; --i) DeleteHistoryEntry(static_cast<std::size_t>(i));
    historyIndex_ = 0;
    history_.insert(history_.begin(), {currentSet_->Source, currentSet_, currentSet_->Title, 0});
    while (static_cast<int>(history_.size()) > historyMaxCount_) DeleteHistoryEntry(history_.size() - 1);
    FireHistoryChange();
  } else {
    DisposeFrameSet(old);
  }
}

void TFrameSetViewer::RefreshCurrentHistory(std::int32_t pos) {
  if (historyMaxCount_ <= 0 || currentSet_->Source.empty() || history_.empty()) return;
  history_[static_cast<std::size_t>(historyIndex_)] = {currentSet_->Source, currentSet_, currentSet_->Title, pos};
  for (int i = historyIndex_ - 1; i >= 0; --i) DeleteHistoryEntry(static_cast<std::size_t>(i));
  historyIndex_ = 0;
  history_.insert(history_.begin(), {currentSet_->Source, currentSet_, currentSet_->Title, 0});
  while (static_cast<int>(history_.size()) > historyMaxCount_) DeleteHistoryEntry(history_.size() - 1);
  FireHistoryChange();
}

void TFrameSetViewer::AddDocumentHistory(const std::string& oldName, const std::string& oldTitle, std::int32_t oldPos) {
  if (historyMaxCount_ <= 0 || oldName.empty()) return;
  if (!history_.empty()) history_[static_cast<std::size_t>(historyIndex_)] = {oldName, currentSet_, oldTitle, oldPos};
  for (int i = historyIndex_ - 1; i >= 0; --i) DeleteHistoryEntry(static_cast<std::size_t>(i));
  historyIndex_ = 0;
  history_.insert(history_.begin(), {currentSet_->Source, currentSet_, currentSet_->Title, 0});
  while (static_cast<int>(history_.size()) > historyMaxCount_) DeleteHistoryEntry(history_.size() - 1);
  FireHistoryChange();
}

void TFrameSetViewer::SetHistoryIndex(int index) {
  if (index == historyIndex_ || index < 0 || index >= static_cast<int>(history_.size()) || IsBusy()) return;
  if (!currentSet_->Source.empty()) {
    THistoryStep& e = history_[static_cast<std::size_t>(historyIndex_)];
    e.Title = currentSet_->Title;
    e.Position = currentSet_->Viewers.empty() ? 0 : currentSet_->Viewers[0]->DocumentPosition();
  }
  const THistoryStep& target = history_[static_cast<std::size_t>(index)];
  if (target.Set != currentSet_) {
    TFrameSet* old = currentSet_;
    TFrameSet* set = target.Set;
    MakeCurrent(set);
    set->PriorWidth = set->PriorHeight = 0;
    set->stackUnder(old);
    set->show();
    set->ReloadFiles(set->Viewers.size() == 1 ? target.Position : -1);
    setUpdatesEnabled(false);
    set->raise();
    setUpdatesEnabled(true);
    set->FrameSetResize();
    old->UnloadFiles();
    old->hide();
  } else if (!currentSet_->Viewers.empty()) {
    currentSet_->Viewers[0]->SetDocumentPosition(target.Position);
  }
  historyIndex_ = index;
  FireHistoryChange();
  MarkVisitedLinks();
}

void TFrameSetViewer::ClearHistory() {
  bool had = !history_.empty();
  while (!history_.empty()) {
    TFrameSet* s = history_.back().Set;
    history_.pop_back();
    if (s != currentSet_) ReleaseFrameSet(s);
  }
  for (TfvFrame* f : currentSet_->AllFrames) {
    had = had || !f->FrameHistory.empty();
    f->FrameHistoryIndex = 0;
    f->FrameHistory.clear();
  }
  historyIndex_ = 0;
  if (had) FireHistoryChange();
}

namespace {
std::vector<TFrameHistoryView> HistoryViews(const std::vector<TfvFrame*>& frames) {
  std::vector<TFrameHistoryView> views;
  for (TfvFrame* f : frames) {
    TFrameHistoryView v;
    v.Index = f->FrameHistoryIndex;
    for (const TfvFrame::THistoryEntry& e : f->FrameHistory) v.Sequences.push_back(e.Position->Sequence);
    views.push_back(std::move(v));
  }
  return views;
}
}  // namespace

void TFrameSetViewer::GoBack() {
  const std::vector<TfvFrame*> frames = currentSet_->AllFrames;
  const int f = ChooseBackFrame(HistoryViews(frames));
  if (f >= 0)
    frames[static_cast<std::size_t>(f)]->SetFrameHistoryIndex(frames[static_cast<std::size_t>(f)]->FrameHistoryIndex +
                                                              1);
  else
    SetHistoryIndex(historyIndex_ + 1);
  FireSound();
}

void TFrameSetViewer::GoForward() {
  const std::vector<TfvFrame*> frames = currentSet_->AllFrames;
  const int f = ChooseForwardFrame(HistoryViews(frames));
  if (f >= 0)
    frames[static_cast<std::size_t>(f)]->SetFrameHistoryIndex(frames[static_cast<std::size_t>(f)]->FrameHistoryIndex -
                                                              1);
  else
    SetHistoryIndex(historyIndex_ - 1);
  FireSound();
}

bool TFrameSetViewer::FwdButtonEnabled() const {
  if (historyIndex_ > 0) return true;
  for (TfvFrame* f : currentSet_->AllFrames)
    if (f->FrameHistoryIndex > 0) return true;
  return false;
}

bool TFrameSetViewer::BackButtonEnabled() const {
  if (historyIndex_ <= static_cast<int>(history_.size()) - 2) return true;
  for (TfvFrame* f : currentSet_->AllFrames)
    if (f->FrameHistoryIndex <= static_cast<int>(f->FrameHistory.size()) - 2) return true;
  return false;
}

void TFrameSetViewer::SetHistoryMaxCount(int count) {
  if (count == historyMaxCount_ || count < 0) return;
  ClearHistory();
  for (TPageViewerWidget* v : currentSet_->Viewers) {
    v->ClearHistory();
    v->SetHistoryMaxCount(count);
  }
  historyMaxCount_ = count;
}

// ---- visited links

void TFrameSetViewer::AddVisitedLink(const std::string& url) {
  if (visitedMaxCount_ == 0) return;
  if (!visited_.empty() && visited_[0] == url) return;
  visited_.erase(std::remove(visited_.begin(), visited_.end(), url), visited_.end());
  visited_.insert(visited_.begin(), url);
  if (static_cast<int>(visited_.size()) > visitedMaxCount_) visited_.resize(static_cast<std::size_t>(visitedMaxCount_));
}

void TFrameSetViewer::MarkVisitedLinks() {
  if (visitedMaxCount_ == 0) return;
  const bool served = currentSet_->IsHostServed();
  for (TPageViewerWidget* v : currentSet_->Viewers) {
    std::vector<TFontObj*>* pieces = v->Document ? v->LinkPieces() : nullptr;
    if (pieces) {
      for (TFontObj* piece : *pieces) {
        std::string url = piece->GetUrl();
        if (served) {
          if (!url.empty() && url[0] == '#') url = static_cast<TfvFrame*>(v->OwnerFrame)->Source + url;
        } else if (!url.empty() && url[0] == '#') {
          url = v->CurrentFile() + url;
        } else {
          url = v->ExpandLinkName(url);
        }
        for (const std::string& entry : visited_)
          if (SameText(entry, url)) {
            piece->SetVisited(true);
            break;
          }
      }
    }
    v->update();
    v->PaintPanelWidget()->update();
  }
}

void TFrameSetViewer::SetVisitedMaxCount(int count) {
  count = std::max(count, 0);
  if (count == visitedMaxCount_) return;
  visitedMaxCount_ = count;
  if (count > 0) {
    if (static_cast<int>(visited_.size()) > count) visited_.resize(static_cast<std::size_t>(count));
    return;
  }
  visited_.clear();
  for (TPageViewerWidget* v : currentSet_->Viewers) {
    if (std::vector<TFontObj*>* pieces = v->Document ? v->LinkPieces() : nullptr)
      for (TFontObj* piece : *pieces) piece->SetVisited(false);
    v->PaintPanelWidget()->update();
  }
}

// ---- properties

void TFrameSetViewer::SetfvOptions(TFrameSetViewerOptions options) {
  if ((options ^ options_) & fvNoBorder) {
    const bool none = options & fvNoBorder;
    currentSet_->OuterBorder = none ? 0 : 2;
    currentSet_->SetBevel(none ? 0 : 2);
  }
  for (TPageViewerWidget* v : currentSet_->Viewers) {
    ThtmlViewerOptions o = v->htOptions();
    const auto map = [&](unsigned fv, unsigned ht) { o = (options & fv) ? (o | ht) : (o & ~ht); };
    map(fvOverLinksActive, htOverLinksActive);
    map(fvNoLinkUnderline, htNoLinkUnderline);
    map(fvPrintTableBackground, htPrintTableBackground);
    map(fvPrintMonochromeBlack, htPrintMonochromeBlack);
    map(fvShowVScroll, htShowVScroll);
    v->SetHtOptions(o);
  }
  options_ = options;
}

namespace {
// Every frame viewer of the set on display.
template <typename F>
void ForEachViewer(TFrameSet* set, F f) {
  for (TPageViewerWidget* v : set->Viewers) f(v);
}
}  // namespace

void TFrameSetViewer::SetOnDragOver(TDragOverEvent handler) {
  onDragOver_ = std::move(handler);
  ForEachViewer(currentSet_, [&](TPageViewerWidget* v) { FrameDragRelays(v); });
}

void TFrameSetViewer::SetOnDragDrop(TDragDropEvent handler) {
  onDragDrop_ = std::move(handler);
  ForEachViewer(currentSet_, [&](TPageViewerWidget* v) { FrameDragRelays(v); });
}

void TFrameSetViewer::SetViewImages(bool value) {
  if (IsBusy()) return;
  viewImages_ = value;
  ForEachViewer(currentSet_, [&](TPageViewerWidget* v) { v->SetViewImages(value); });
}

void TFrameSetViewer::SetImageCacheCount(int count) {
  if (IsBusy()) return;
  imageCacheCount_ = count;
  ForEachViewer(currentSet_, [&](TPageViewerWidget* v) { v->SetImageCacheCount(count); });
}

void TFrameSetViewer::SetNoSelect(bool value) {
  noSelect_ = value;
  ForEachViewer(currentSet_, [&](TPageViewerWidget* v) { v->SetNoSelect(value); });
}

void TFrameSetViewer::SetMarginWidth(int value) {
  if (value == marginWidth_) return;
  marginWidth_ = value;
  ForEachViewer(currentSet_, [&](TPageViewerWidget* v) { v->SetMarginWidth(value); });
}

void TFrameSetViewer::SetMarginHeight(int value) {
  if (value == marginHeight_) return;
  marginHeight_ = value;
  ForEachViewer(currentSet_, [&](TPageViewerWidget* v) { v->SetMarginHeight(value); });
}

void TFrameSetViewer::SetDefBackground(TColor color) {
  if (color == defBackground_) return;
  ForEachViewer(currentSet_, [&](TPageViewerWidget* v) { v->SetDefBackground(color); });
  defBackground_ = color;
  update();
}

void TFrameSetViewer::SetDefFontName(const std::string& name) {
  if (SameText(name, defFontName_)) return;
  defFontName_ = name;
  ForEachViewer(currentSet_, [&](TPageViewerWidget* v) { v->DefFontName = name; });
}

void TFrameSetViewer::SetDefPreFontName(const std::string& name) {
  if (SameText(name, defPreFontName_)) return;
  defPreFontName_ = name;
  ForEachViewer(currentSet_, [&](TPageViewerWidget* v) { v->SetDefPreFontName(name); });
}

void TFrameSetViewer::SetDefFontSize(int size) {
  if (size == defFontSize_) return;
  ForEachViewer(currentSet_, [&](TPageViewerWidget* v) { v->SetDefFontSize(size); });
  defFontSize_ = size;
}

void TFrameSetViewer::SetDefFontColor(TColor color) {
  if (color == defFontColor_) return;
  ForEachViewer(currentSet_, [&](TPageViewerWidget* v) { v->DefFontColor = color; });
  defFontColor_ = color;
}

void TFrameSetViewer::SetDefHotSpotColor(TColor color) {
  if (color == hotSpotColor_) return;
  ForEachViewer(currentSet_, [&](TPageViewerWidget* v) { v->SetDefHotSpotColor(color); });
  hotSpotColor_ = color;
}

void TFrameSetViewer::SetDefVisitedLinkColor(TColor color) {
  if (color == visitedColor_) return;
  ForEachViewer(currentSet_, [&](TPageViewerWidget* v) { v->SetDefVisitedLinkColor(color); });
  visitedColor_ = color;
}

void TFrameSetViewer::SetDefOverLinkColor(TColor color) {
  if (color == overLinkColor_) return;
  ForEachViewer(currentSet_, [&](TPageViewerWidget* v) { v->SetDefOverLinkColor(color); });
  overLinkColor_ = color;
}

void TFrameSetViewer::SetCharSet(int value) {
  if (value == charSet_) return;
  ForEachViewer(currentSet_, [&](TPageViewerWidget* v) { v->CharSet = value; });
  charSet_ = value;
}

void TFrameSetViewer::SetServerRoot(const std::string& root) {
  std::string s = TrimBlanks(root);
  if (!s.empty() && s.back() == '\\') s.pop_back();
  serverRoot_ = s;
}

// ---- link routing

void TFrameSetViewer::FrameHotSpotClick(TPageViewer* sender, const std::string& url, bool& handled) {
  if (IsBusy()) {
    handled = true;
    return;
  }
  auto* frame = static_cast<TfvFrame*>(sender->OwnerFrame);
  ClickedURL = url;
  ClickedTarget = sender->HoverTarget;
  if (ClickedTarget.empty()) ClickedTarget = sender->BaseTarget();
  if (ClickedTarget.empty() && frame) ClickedTarget = frame->OwnerSet->BaseTarget;
  handled = false;
  if (OnHotSpotTargetClick) OnHotSpotTargetClick(this, ClickedTarget, ClickedURL, handled);
  if (handled) return;
  handled = true;
  std::string s = url, destination, query;
  if (const std::size_t h = s.find('#'); h != std::string::npos) {
    destination = s.substr(h);
    s.erase(h);
  }
  if (const std::size_t q = s.find('?'); q != std::string::npos) {
    query = s.substr(q);
    s.erase(q);
  }
  if (!s.empty() && !currentSet_->IsHostServed()) s = sender->ExpandLinkName(s);

  TFrameBase* receiver = nullptr;
  if (ClickedTarget.empty() || SameText(ClickedTarget, "_self")) {
    if (!frame) return;
    receiver = frame;
  } else if (TfvFrame* named = currentSet_->FindFrame(ClickedTarget)) {
    receiver = named;
  } else if (SameText(ClickedTarget, "_top")) {
    receiver = currentSet_;
  } else if (SameText(ClickedTarget, "_parent")) {
    QWidget* w = frame ? frame->parentWidget() : nullptr;
    while (w && !dynamic_cast<TfvFrame*>(w) && !dynamic_cast<TFrameSet*>(w)) w = w->parentWidget();
    receiver = w ? static_cast<TFrameBase*>(dynamic_cast<TFrameBase*>(w)) : currentSet_;
  } else {
    if (OnBlankWindowRequest) {
      AddVisitedLink(s + query + destination);
      MarkVisitedLinks();
      OnBlankWindowRequest(this, ClickedTarget, url);
    }
    return;
  }
  SetProcessing(true);
  try {
    if (dynamic_cast<TfvFrame*>(receiver) && currentSet_->Viewers.size() == 1 && !s.empty() &&
        !SameText(s, currentSet_->Source))
      receiver = currentSet_;
    if (auto* f = dynamic_cast<TfvFrame*>(receiver))
      f->LoadFromLink(s, destination, false, true);
    else
      LoadDocument(s + destination);
    if (!query.empty()) AddVisitedLink(s + query + destination);
    MarkVisitedLinks();
  } catch (...) {
    // A link that cannot be loaded leaves the frames as they are; the user
    // is told why.
    SetProcessing(false);
    ReportException(std::current_exception());
    return;
  }
  SetProcessing(false);
}

}  // namespace qx::html
