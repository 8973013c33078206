#pragma once
// The updater's two windows. `TUpdate1Form` ("Update Model Directory") reads
// the listing "files" of a server directory, shows it and downloads every
// listed file into a local directory, one after the other. `TUpdate2Form`
// ("Update File") asks the server for one file only if it changed since the
// local copy's time stamp and, when the user confirms, puts the new copy in
// place of the old one.
//
// Both fetch through THttpGetDoc (documents/http_get_doc.h): a file is only
// ever replaced by a whole document that came with status 200, through a
// temporary file beside it that is renamed over it. Where the program's
// folder cannot be written, the model directory goes into the write folder;
// where neither can, the window says so and writes nothing.

#include <QProgressBar>
#include <QTreeWidget>
#include <memory>
#include <string>

#include "documents/http_get_doc.h"
#include "documents/start_page.h"
#include "documents/update_listing.h"
#include "platform/ui/form.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/timer.h"

namespace qx::documents {

class TUpdate1Form : public TForm {
 public:
  TUpdate1Form();

  std::string ServerDirectory, LocalDirectory;

  TMemo* Memo2 = nullptr;  // the remote base address
  TMemo* Memo3 = nullptr;  // the local directory
  QTreeWidget* ListView1 = nullptr;
  TButton* CheckFilesButton = nullptr;
  TButton* UpdateButton = nullptr;
  QProgressBar* ProgressBar1 = nullptr;
  TPanelStatusBar* StatusBar1 = nullptr;
  TTimer* StepTimer = nullptr;
  THttpGetDoc HTTP1;  // the listing
  THttpGetDoc HTTP2;  // the downloads

  std::string ListingText;
  std::int64_t ListingTotal = 0;
  std::int64_t DownloadTotal = 0;
  std::string CurrentRemote, CurrentLocal;

  void CheckFiles();
  void Update();
  void DownloadStep();
  // Whether a listed item was marked cut (nothing of it arrived).
  static bool ItemCut(const QTreeWidgetItem* item);

  void DoShow() override;

 private:
  // Holds the list as wide as its columns need at least.
  void KeepColumnsInside();
  void ListingEvent(const THttpGetDoc::TDocOutput& o);
  void DownloadEvent(const THttpGetDoc::TDocOutput& o);
  QTreeWidgetItem* current_ = nullptr;
  // The listing being read, from its first byte to its end.
  std::unique_ptr<TListingReader> reader_;
};

class TUpdate2Form : public TForm {
 public:
  TUpdate2Form();

  std::string FileName;  // the name part only
  TMemo* Memo1 = nullptr;  // the file name
  TMemo* Memo2 = nullptr;  // the local time stamp
  TMemo* Memo3 = nullptr;  // the error text
  TButton* BitBtn4 = nullptr;  // OK: puts the new copy in place
  TButton* CancelButton = nullptr;
  TButton* BitBtn1 = nullptr;  // OK after an error
  TPanelStatusBar* StatusBar1 = nullptr;
  THttpGetDoc HTTP1;
  std::string LocalPath, CachePath, RemoteAddress;
  bool Replaced = false;  // OK put the new copy in place

  // Starts the conditional request (run at every showing).
  void CheckForUpdate();
  // OK: the downloaded copy replaces the local file.
  void ReplaceFile();

  void DoShow() override;
  // However the window goes, its check goes with it.
  void DoHide() override;
};

TUpdate1Form* Update1Form();
bool Update1FormExists();
TUpdate2Form* Update2Form();

// The start page's "QXTP:" link: both directories set, shown modally.
void ShowUpdater(const std::string& serverDirectory, const std::string& localDirectory);
// Test > "Update": shown without waiting, with the directories last set.
void ShowUpdaterWindow();
// The single-file check of a file of the model directory, modally; true
// when the file was replaced.
bool RunSingleFileUpdater(const std::string& fileName);

}  // namespace qx::documents
