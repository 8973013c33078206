// Loading documents into the frames: from the host's request events or from
// local files, a link followed in one frame, unloading and reloading a set,
// and the control's own loading of the document on display.
#include <QFileInfo>
#include <algorithm>
#include <filesystem>
#include <utility>

#include "html/html_types.h"
#include "html/image_cache.h"
#include "html/page_budget.h"
#include "html/qt/frame_set_internal.h"
#include "html/qt/frame_set_viewer.h"
#include "platform/core/document_addresses.h"
#include "platform/core/input_limits.h"
#include "platform/core/paths.h"
#include "platform/core/streams.h"
#include "platform/core/string_list.h"
#include "platform/core/text.h"
#include "platform/ui/qt_text.h"

namespace qx::html {

namespace {

// A relative name is taken against the current directory of the process; an empty name stays
// empty.
std::string FullPath(const std::string& name) {
  if (name.empty()) return name;
  return PathFromQ(QFileInfo(PathToQ(name)).absoluteFilePath());
}

std::vector<std::string> ListLines(const TStringList& list) {
  std::vector<std::string> lines;
  for (int i = 0; i < list.Count(); ++i) lines.push_back(list[i]);
  return lines;
}

// The document of a record: a file's name is the file to read; the data a
// host served are known by Address, the name the frames of a frame-set
// document are taken against.
TFrameDocumentSource SourceOf(const RequestRecord& r, const std::string& fileName, const std::string& address) {
  TFrameDocumentSource s;
  s.Kind = r.Kind;
  s.DocumentName = r.Kind == 0 ? fileName : address;
  s.Strings = r.Strings;
  s.Stream = r.Stream;
  s.Buffer = r.Buffer;
  s.BufferSize = r.BufferSize;
  return s;
}

}  // namespace

bool FileExists(const std::string& name) {
  // With the error code, a file that is missing or cannot be examined gives false where the other
  // form would throw. A directory gives false too.
  std::error_code ec;
  return !name.empty() && std::filesystem::is_regular_file(SystemName(name), ec);
}

// ================================================================ TfvFrame

void TfvFrame::ShowErrorPage(const std::string& loadName, bool cut) {
  // A load can fail before the frame has a viewer, and the error page needs one to appear in.
  if (!viewer) CreateViewer();
  const std::string page = FrameErrorPage(loadName, cut);
  viewer->LoadFromBuffer(page.data(), static_cast<int>(page.size()));
}

void TfvFrame::LoadByKind(const std::string& name, const std::string& destination, RequestRecord& record,
                          bool fileKnown) {
  // A page or text the viewer reads from its file comes, like a fetched one,
  // only as far as the window has room for what its text becomes.
  const ScopedDocumentRoom room(Viewer()->FrameDocumentRoom());
  // The name decides between picture, text and page only for local files. What a host serves goes
  // by the kind of its record, whatever the name looks like. The viewer must already exist.
  if (IsImageName(name) && !MasterSet->IsHostServed()) {
    viewer->LoadPictureFile(name);
    return;
  }
  if (IsTextName(name) && !MasterSet->IsHostServed()) {
    viewer->LoadPlainTextFile(name + destination);
    return;
  }
  viewer->SetBase(MasterSet->Base);
  // Without a known record the kind counts as 0, and the name itself is read as a file.
  switch (fileKnown ? record.Kind : 0) {
    case 1: viewer->LoadFromBuffer(record.Buffer, record.BufferSize); break;
    case 2: viewer->LoadFromStrings(ListLines(*record.Strings)); break;
    case 3:
      // The frame-set test was given this same stream before, so it may not stand at its
      // beginning.
      record.Stream->Seek(0, SeekOrigin::Beginning);
      viewer->LoadFromStream(*record.Stream);
      if (record.Cut) viewer->MarkCut(pcMemory);
      break;
    default:
      // A file load takes the destination along with the name, hence the return. The kinds served
      // from memory scroll to it after the switch.
      viewer->LoadFromFile((fileKnown && !record.FileName.empty() ? record.FileName : name) + destination);
      return;
  }
  if (!destination.empty()) viewer->ScrollToName(destination);
}

// First load of a frame: finds where the document comes from, then fills the frame with a nested
// set or a viewer. Failures end as an error page in this frame, so the other frames of the set go
// on loading.
void TfvFrame::LoadFiles(RequestRecord* request) {
  TFrameSetViewer* control = Viewer();
  // NestLevel counts the frames now loading inside one another across the master set. Frames at
  // levels 0 to 3 load and one at level 4 stays empty, which ends the descent of a frame set that
  // names itself.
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
    // The caller has already fetched this document, so the host is not asked a second time.
    served = true;
  } else if (MasterSet->RequestDocument(Source, own)) {
    record = &own;
    served = true;
    if (own.Kind == 0) loadName = own.FileName;
    // Moved by its server: the frame shows the page where it came from.
    if (!own.Address.empty()) Source = OrigSource = own.Address;
  } else if (MasterSet->IsHostServed()) {
    // What the host does not serve is not read from a file behind its back:
    // the frame says it could not load the name.
    if (!viewer) CreateViewer();
    ShowErrorPage(Source, true);
    return;
  } else {
    loadName = control->ExpandFileName(Source);
  }
  RequestRecord fileRecord;
  fileRecord.Kind = 0;
  fileRecord.FileName = loadName;
  // From here on there is a record in each case; a local file gets one of kind 0 holding its name.
  if (!record) record = &fileRecord;
  // The early returns above come before this line, and the handler below catches standard
  // exceptions, so the decrement at the end keeps the count balanced.
  ++MasterSet->NestLevel;
  TSubFrameSet* made = nullptr;
  try {
    const TFrameDocumentSource source =
        SourceOf(*record, record->FileName.empty() ? loadName : record->FileName, Source);
    if (!plain && IsFrameSetDocument(control->parser_, source) && !MasterSet->RoomForFrame()) {
      // A window full of frames loads no more frame sets: the frame stays empty.
      relayToControl_ = true;
    } else if (!plain && IsFrameSetDocument(control->parser_, source)) {
      // Kept in its own variable so that the handler can tell a set begun here, and delete it if
      // parsing or loading fails halfway.
      made = MakeNestedSet();
      NestedSet = made;
      ParseFrameDocument(control->parser_, *control, made, source,
                         [control, made](void* sender, const std::string& h, const std::string& n,
                                         const std::string& c) { control->FrameSetMeta(made, sender, h, n, c); });
      SetBevel(0);
      NestedSet->setGeometry(contentsRect());
      // NestedSet is assigned by now, so the history entry records the set along with the name.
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
      // The position is read after the load, so the entry starts where the destination put the
      // view and not always at the top.
      StartFrameHistory(Source, viewer->DocumentPosition());
    }
  } catch (const std::exception&) {
    if (made) {
      // Cleared before the deletion, so the frame does not keep a pointer to a set that is gone.
      NestedSet = nullptr;
      delete made;
    }
    if (!viewer) CreateViewer();
    // A document served from memory has no file name to show, so the page gets an empty one.
    ShowErrorPage(served && record->Kind != 0 ? std::string() : loadName, true);
  }
  --MasterSet->NestLevel;
}

// Loads a document into a frame that is already in use. There are four cases: a changed document
// that needs a new viewer or nested set, a changed one for the present viewer, the same page again
// or a jump within it, and the same nested set. An empty source means the current document.
// Exceptions go on to the caller once Source has its old name back.
void TfvFrame::LoadFromLink(const std::string& source, const std::string& destination, bool reload, bool bump) {
  TFrameSetViewer* control = Viewer();
  const TFrameSetViewer::TPageKeys keys(*control, this);
  StopRefresh();
  const std::string oldName = Source;
  // The name asked for, and the one the document is known by (where its
  // server moved it).
  const std::string asked = source.empty() ? oldName : source;
  std::string newName = asked;
  Source = newName;
  try {
    const bool changed = !SameText(newName, oldName);
    const bool plain = !MasterSet->IsHostServed() && (IsImageName(newName) || IsTextName(newName));
    RequestRecord record;
    bool served = false;
    bool frameSet = false;
    if (changed && !plain) {
      served = MasterSet->RequestDocument(newName, record);
      if (served && !record.Address.empty()) Source = newName = record.Address;
      if (!served) {
        if (MasterSet->IsHostServed()) throw EfvLoadError("Can't load: " + newName);
        record = RequestRecord();
        record.FileName = newName;
      }
      // Whatever goes wrong while the document is examined reaches the caller as one load error
      // with the document's name.
      try {
        frameSet = IsFrameSetDocument(control->parser_,
                                      SourceOf(record, record.FileName.empty() ? newName : record.FileName, newName));
      } catch (const std::exception&) {
        throw EfvLoadError("Can't load: " + newName);
      }
    } else if (!changed) {
      frameSet = viewer == nullptr;
    }
    // The frame changes between page and nested set here, or had no viewer. The old viewer or set
    // is only detached at first, and is put away after the new content has loaded.
    if (changed && (!viewer || frameSet)) {
      TPageViewerWidget* oldViewer = viewer;
      TSubFrameSet* oldSet = NestedSet;
      viewer = nullptr;
      NestedSet = nullptr;
      if (oldSet) MasterSet->RemoveFrameNames(oldSet);
      std::unique_ptr<TFormData> oldForms;
      std::int32_t oldPos = 0;
      if (oldViewer) {
        // Forms and position must be read while the old viewer still holds its document; the
        // history entry being left receives them below.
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
        // The visited list gets the address asked for, not the one a server moved it to, because
        // that is what the links on pages name and MarkVisitedLinks compares.
        control->AddVisitedLink(asked + destination);
        // A page reaches this branch only when the frame had no viewer, so there are no forms and
        // no position to save.
        AddFrameHistory(newName, viewer->DocumentPosition(), nullptr, 0);
      } else {
        NestedSet = MakeNestedSet();
        TSubFrameSet* made = NestedSet;
        ParseFrameDocument(control->parser_, *control, made,
                           SourceOf(record, record.FileName.empty() ? newName : record.FileName, newName),
                           [control, made](void* sender, const std::string& h, const std::string& n,
                                           const std::string& c) { control->FrameSetMeta(made, sender, h, n, c); });
        control->AddVisitedLink(asked);
        SetBevel(0);
        NestedSet->setGeometry(contentsRect());
        for (TFrameBase* child : NestedSet->Children) child->LoadFiles(nullptr);
        bool a = false, b = false;
        NestedSet->CheckNoResize(a, b);
        if (NestedSet->RefreshDelay > 0) NestedSet->StartRefreshTimer();
        // The entry being left gets the old page's forms and position. The new entry takes
        // NestedSet, which was assigned above.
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
        // The lists drop their pointers to the viewer before it is destroyed.
        auto& vs = MasterSet->Viewers;
        vs.erase(std::remove(vs.begin(), vs.end(), oldViewer), vs.end());
        if (MasterSet->ActiveViewer == oldViewer) MasterSet->ActiveViewer = nullptr;
        auto& busy = control->processingViewers_;
        busy.erase(std::remove(busy.begin(), busy.end(), static_cast<TPageViewer*>(oldViewer)), busy.end());
        // The click that led here may have come from this viewer, with its event handler still
        // running, so its deletion waits for the event loop.
        oldViewer->deleteLater();
        oldViewer->hide();
      } else if (oldSet) {
        // The old set is kept hidden because its history entry still names it.
        // ClearForwardFrameHistory deletes it once no entry does.
        oldSet->UnloadFiles();
        oldSet->hide();
      }
      MasterSet->CollectFrames();
      update();
    } else if (changed) {
      // Position, title and forms are read before the load, which replaces the document they
      // belong to.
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
      control->AddVisitedLink(asked + destination);
      // With several viewers the step belongs to this frame's history, with a single one to the
      // control's. When bump is false neither gets one, as when SetFrameHistoryIndex is itself
      // walking the history.
      if (MasterSet->Viewers.size() >= 2 && bump)
        AddFrameHistory(newName, viewer->DocumentPosition(), std::move(forms), oldPos);
      if (MasterSet->Viewers.size() == 1 && bump) {
        // These fields must change before AddDocumentHistory, which copies the new step from them.
        // Where the viewer has no file name, the name asked for stands in.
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
        if (MasterSet->IsHostServed()) {
          // Again from the host, as the first time.
          RequestRecord again;
          if (!MasterSet->RequestDocument(newName, again)) throw EfvLoadError("Can't load: " + newName);
          if (!again.Address.empty()) Source = again.Address;
          LoadByKind(newName, destination, again, true);
        } else {
          viewer->LoadFromFile(newName + destination);
        }
        // A reload returns to the position the reader had before it.
        viewer->SetDocumentPosition(p);
      } else {
        viewer->ScrollToName(destination);
        // A jump that leaves the view where it was adds no step, so going back is not spent on a
        // move nobody saw. The forms stay in the viewer and need no saving.
        if (bump && viewer->DocumentPosition() != p) AddFrameHistory(newName, viewer->DocumentPosition(), nullptr, p);
      }
      control->AddVisitedLink(newName + destination);
    } else if (NestedSet) {
      // Following a link to the frame set already shown takes its frames back to their first
      // documents. A frame still at its first document is left alone; the others get a history
      // step, as bump is true.
      const std::vector<TFrameBase*> children = NestedSet->Children;
      for (TFrameBase* child : children)
        if (auto* f = dynamic_cast<TfvFrame*>(child); f && !SameText(f->Source, f->OrigSource))
          f->LoadFromLink(f->OrigSource, "", false, true);
    }
  } catch (...) {
    // Source was changed before the load, so a failure has to restore the name the frame had.
    Source = oldName;
    throw;
  }
}

void TfvFrame::UnloadFiles() {
  StopRefresh();
  if (NestedSet) {
    NestedSet->UnloadFiles();
  } else if (viewer) {
    // Both are saved before Clear empties the viewer, for ReloadFiles to put back.
    SavedPosition = viewer->DocumentPosition();
    SavedFormData = viewer->FormValues();
    viewer->Clear();
    viewer->OnSoundRequest = nullptr;
  }
  Unloaded = true;
}

// Counterpart of UnloadFiles. A negative position means the one saved there; zero or more is used
// as given. A nested set hands the value on to its children.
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
      // A picture or text that cannot be read brings no error page here, unlike a page in the
      // branch below.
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
        if (!served && MasterSet->IsHostServed()) throw EfvLoadError("Can't load: " + Source);
        if (!record.Address.empty()) Source = record.Address;
        LoadByKind(Source, "", record, served);
        viewer->SetDocumentPosition(position < 0 ? SavedPosition : position);
        // The forms can be filled only after the page is loaded again. They are used once and then
        // released; the next unload saves them anew.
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

// ================================================================ TSubFrameSet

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
  // The timer starts again only if the document has a delay and a timer was already made for it.
  if (RefreshDelay > 0 && RefreshTimer) StartRefreshTimer();
  Unloaded = false;
}

// ================================================================ TFrameSet

bool TFrameSet::IsHostServed() const {
  // One handler of any of the four kinds is enough. The loading code then stops reading local
  // files by name and takes documents from the host alone.
  const TFrameSetViewer* c = FrameViewer;
  return c->OnStringsRequest || c->OnStreamRequest || c->OnBufferRequest || c->OnFileRequest;
}

bool TFrameSet::RequestDocument(const std::string& name, RequestRecord& record) {
  // An earlier request's data must not show through when this one fails.
  record = RequestRecord();
  TFrameSetViewer* c = FrameViewer;
  // The host may let the window's messages run while it serves the page:
  // the frame-set viewer and the windows around it stay meanwhile.
  const THostRequestHold hold(c);
  // A frame's page comes only as far as the window has room for what its
  // text becomes.
  const std::int64_t roomBytes = c->FrameDocumentRoom();
  const ScopedDocumentRoom room(roomBytes);
  // What the host says of this request's document (a request it serves
  // meanwhile says its own), whatever way the request ends.
  struct TMovedNote {
    TFrameSetViewer* control;
    RequestRecord& record;
    std::string outer;
    ~TMovedNote() { record.Address = std::exchange(control->movedTo_, outer); }
  } moved{c, record, std::exchange(c->movedTo_, std::string())};
  // The first handler present, in the order strings, stream, buffer, file, is the only one asked.
  // When it serves nothing the request fails, and the later kinds are not tried.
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
    // Refused for its size, the page brings the refusal: cut all the same.
    record.Cut = stream && roomBytes < kMaxDocumentBytes && (stream->Size() >= roomBytes || room.Refused());
    return stream != nullptr;
  }
  if (c->OnBufferRequest) {
    const char* buffer = nullptr;
    int size = 0;
    c->OnBufferRequest(this, name, buffer, size);
    // A null buffer or a size of 0 or less means that the host did not serve the document.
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

// Fills this set with a document, either as a frame set or as a single page. The frames are
// cleared first, so after an exception the earlier content is gone; LoadDocument relies on a
// separate new set to keep the old page.
void TFrameSet::LoadFromFile(const std::string& name, const std::string& destination) {
  ClearFrames();
  // A document loaded again starts from the control's character set, not
  // from what its earlier text declared.
  FrameCharSet = FrameViewer->CharSet();
  NestLevel = 0;
  RequestRecord record;
  const bool plain = !IsHostServed() && (IsImageName(name) || IsTextName(name));
  bool served = false;
  if (plain) {
    record.FileName = FullPath(name);
    Source = record.FileName;
  } else if (RequestDocument(name, record)) {
    // Moved by its server: known where it came from.
    Source = record.Address.empty() ? name : record.Address;
    served = true;
  } else if (IsHostServed()) {
    // What the host does not serve is not read from a file in its place.
    throw EfvLoadError("Can't load: " + name);
  } else {
    record = RequestRecord();
    record.FileName = FullPath(name);
    Source = record.FileName;
  }
  // The delay of an earlier document must not outlive it; the test after parsing starts a timer
  // only for a delay set by the new one.
  RefreshDelay = 0;
  TFrameSetViewer* control = FrameViewer;
  const TFrameDocumentSource source = SourceOf(record, record.FileName, Source);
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
  // A page without frames gets a single unnamed frame, so history, links and reloading work on
  // frames in both cases.
  TfvFrame* frame = AddFrame(nullptr, "");
  if (served) {
    frame->Source = Source;
  } else {
    frame->Source = record.FileName;
  }
  frame->Destination = destination;
  FinishFrameSet();
  PriorWidth = PriorHeight = -1;
  FrameSetResize();
  // The record goes along so that the host is not asked twice for one document. A local file needs
  // none, as the frame finds it by its name.
  frame->LoadFiles(served ? &record : nullptr);
  if (frame->viewer) {
    Title = frame->viewer->GetDocumentTitle();
    BaseTarget = frame->viewer->BaseTarget();
  }
}

// ================================================================ TFrameSetViewer

// ---- requests

std::int64_t TFrameSetViewer::FrameDocumentRoom() const {
  // The smaller of the page budget and what the images leave of the window budget, converted to
  // bytes of text. With budgets of 100 and 80, images of 50 and 4 bytes per text byte, min(100,
  // 30) / 4 gives 7. Images beyond the window budget would make it negative, so it stops at 0.
  const TPageBudget& budget = PageBudget();
  const std::int64_t room = std::min(budget.Bytes, budget.WindowBytes - (imageCache_ ? imageCache_->WindowBytes() : 0));
  return std::max<std::int64_t>(0, room / kTextByteBytes);
}

// Whatever form the host answers in is copied into one memory stream. The control owns that stream
// and clears it for the next request served, so a caller must be done with it by then. When
// nothing is served, the stream is null.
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
  // Writing leaves the position at the end, and a reader would find nothing there.
  responseStream_->Seek(0, SeekOrigin::Beginning);
  stream = responseStream_.get();
}

// ---- loading

void TFrameSetViewer::LoadURL(const std::string& url) {
  // As a file's: no load while one runs (its host may let the window's
  // messages run while it serves a page; a click then must not replace the
  // frame set that load is filling).
  if (IsBusy() || !currentSet_->IsHostServed()) return;
  // A web address is known (in the history, among the visited links) as it
  // is written when a page names it.
  LoadDocument(EncodedWebAddress(url));
}

void TFrameSetViewer::LoadFromFile(const std::string& name) {
  if (IsBusy()) return;
  // The file is looked up without its destination. LoadDocument gets the whole name and splits it
  // again itself.
  std::string n, d;
  SplitDestination(name, n, d);
  if (!FileExists(n)) throw EfvLoadError("Can't locate file: " + n);
  LoadDocument(name);
}

void TFrameSetViewer::MakeCurrent(TFrameSet* set) {
  // The former set is neither hidden nor freed here; that is left to the caller, which may still
  // need it after a failed load.
  currentSet_ = set;
  set->setGeometry(rect());
}

// A document with another name is built in a new set beneath the old one, which stays in view
// until the load succeeds. The same name is loaded again into the current set. Processing is
// switched off on both the normal way out and the failing one.
void TFrameSetViewer::LoadDocument(const std::string& name) {
  const TPageKeys keys(*this);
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
        // The old set was neither unloaded nor hidden, so making it current again is enough to go
        // back to the earlier page.
        delete set;
        currentSet_ = old;
        throw;
      }
      // Read before UnloadFiles clears the viewer. With several viewers there is no single
      // position to record, and each frame saves its own.
      const std::int32_t oldPos = old->Viewers.size() == 1 ? old->Viewers[0]->DocumentPosition() : 0;
      old->UnloadFiles();
      setUpdatesEnabled(false);
      set->raise();
      setUpdatesEnabled(true);
      old->hide();
      update();
      // Comes last because it may dispose of the old set.
      PushFrameSetHistory(old, oldPos);
    } else {
      const std::int32_t oldPos = currentSet_->Viewers.size() == 1 ? currentSet_->Viewers[0]->DocumentPosition() : 0;
      setUpdatesEnabled(false);
      try {
        currentSet_->LoadFromFile(n, d);
      } catch (...) {
        // Without this a failed load would leave the control with painting switched off.
        setUpdatesEnabled(true);
        throw;
      }
      setUpdatesEnabled(true);
      RefreshCurrentHistory(oldPos);
    }
    // Reached only after a successful load, so a document that failed is not listed as visited.
    AddVisitedLink(n + d);
    MarkVisitedLinks();
  } catch (...) {
    SetProcessing(false);
    throw;
  }
  SetProcessing(false);
}

void TFrameSetViewer::Reload() {
  const TPageKeys keys(*this);
  SetProcessing(true);
  processingViewers_.clear();
  // Unloading saves each frame's position and forms, and reloading with -1 brings them back. The
  // history gets no step from this.
  currentSet_->UnloadFiles();
  currentSet_->ReloadFiles(-1);
  MarkVisitedLinks();
  SetProcessing(false);
}

void TFrameSetViewer::Clear() {
  if (IsBusy()) return;
  // The step is removed before its set is released, since a step that names a set keeps it alive.
  // The set on display is kept and only emptied below.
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

}  // namespace qx::html
