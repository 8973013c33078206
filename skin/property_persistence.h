// Property persistence: a non-visual component on a form that saves chosen
// published properties of the form and its components when the form is
// destroyed, and restores them once the form has been created (by a queued
// call, after the creation has finished). Each saved property is one line of
// Items:
//
//   component;property;picture;value name;;;no save;in dialog;description
//
// Values go to the ".oxp" file, to the registry stand-in or to an INI file.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/published_properties.h"
#include "platform/core/string_list.h"
#include "skin/persistence_value_store.h"

namespace qx {

// Field I (from 0) of a ";"-separated item line, blanks trimmed on both sides;
// "" when the line has fewer fields.
std::string GetItemField(std::string_view text, int index, char separator = ';');
// Replaces field I's characters, or appends separators up to field I and
// then Value.
std::string SetItemField(std::string_view text, int index, std::string_view value, char separator = ';');

enum ToxpStorageType { oxpFile, oxpRegistry, oxpIniFile };
enum ToxpOption : unsigned { oxpAutoSave = 1, oxpAutoLoad = 2, oxpAutoFileName = 4, oxpAutoRegKey = 8 };
using ToxpOptions = unsigned;
enum ToxRootKey { oxpHKEY_CURRENT_USER, oxpHKEY_LOCAL_MACHINE };
enum TFileStorageDirectory { oxpApplication, oxpWindows, oxpSystem };

// The object blob: a 32-byte zero-padded class name (or "EMPTY"), "03", and
// a component stream holding one "TCarrier" whose "Persistent" sub-properties
// are the object's (a string list's lines as "Persistent.Strings").
std::string WriteObjectBlob(const TPersistent* object);
// Overwrites Object's properties from Blob when the class name matches;
// "EMPTY" clears a string list; anything else leaves it unchanged. Raises
// EComponentStreamError on a damaged stream, leaving the object unchanged.
void ReadObjectBlob(TPersistent& object, std::string_view blob);

class ToxPersist : public TComponent {
 public:
  static constexpr unsigned RestoreMessage = 1047;

  explicit ToxPersist(TComponent* owner);
  ~ToxPersist() override;
  std::string ClassName() const override { return "ToxPersist"; }

  TStringList Items;
  std::string FileName;
  ToxpStorageType StorageType = oxpFile;
  ToxRootKey RootKey = oxpHKEY_CURRENT_USER;
  TFileStorageDirectory FileStorageDirectory = oxpApplication;
  std::function<void(ToxPersist&, bool& cancel)> BeforeLoad, BeforeSave;
  std::function<void(ToxPersist&)> AfterLoad, AfterSave;

  const std::string& RegistryKey() const { return registryKey_; }
  void SetRegistryKey(std::string_view value);
  ToxpOptions Options() const { return options_; }
  void SetOptions(ToxpOptions value);

  void Loaded() override;
  // Queues the restore; it runs when the queued calls are next processed.
  void PostRestore();
  void Save();
  void Restore();

  virtual bool DoBeforeLoad();
  virtual void DoAfterLoad();
  virtual bool DoBeforeSave();
  virtual void DoAfterSave();

  // Its name, or its class name without the first letter when unnamed.
  static std::string OwnerName(const TComponent* component);
  std::string FormKey() const;
  // The folder for file names without one, with its trailing "/".
  std::string StorageDirectory() const;
  std::string QualifyFileName(std::string_view name) const;

  // The texts a property is stored as, and restored from.
  static std::string PropertyToText(const TPersistent& object, const TPropInfo& prop);
  static void TextToProperty(TPersistent& object, const TPropInfo& prop, std::string_view text);

  // Where the storage kinds go, as Save and Restore choose them.
  std::string OxpFileName() const;
  std::string IniFileName() const;
  std::string StorageKey() const;  // the .oxp key or INI section
  std::string RegistryPath() const;

  // Storage routines.
  void SaveToOxpFile(const std::string& path);
  void LoadFromOxpFile(const std::string& path);
  void SaveToRegistry(const std::string& key);
  void LoadFromRegistry(const std::string& key);
  void SaveToIni(const std::string& path);
  void LoadFromIni(const std::string& path);
  // The items' current values written into Store as SaveToOxpFile writes
  // them (all listed lines when OnlyOffered is false, else those with field 7
  // "1"), and applied back from it.
  void SaveToStore(ToxRegFile& store, bool onlyOffered);
  void LoadFromStore(const ToxRegFile& store, bool onlyOffered);

  // What an item line names: the object and its published property, or a
  // control and one of the pseudo-properties "Parent" and "Bounds".
  struct TResolvedItem {
    TPersistent* object = nullptr;
    const TPropInfo* prop = nullptr;
    TControl* control = nullptr;
    bool parent = false;
    bool bounds = false;
    std::string valueName;
  };
  // False when the line is not taken into account or names nothing.
  bool ResolveItem(const std::string& line, TResolvedItem& item) const;
  static bool IsBlobProperty(const TPropInfo& prop);

  // Opens the setup dialog for this component; true when it ended with OK.
  // The caption is the owner form's caption and " Setup Dialog".
  virtual bool ShowSetupDialog();
  std::string SetupDialogCaption() const;
  static std::function<bool(ToxPersist&)> SetupDialog;

  // Hooks the window layer sets: how a call is queued, how a failed restore
  // of a value is shown ("except"), and where errors are logged.
  static std::function<void(std::function<void()>)> QueueCall;
  static std::function<void(const std::string&)> ShowExceptBox;
  static std::function<void(const std::string&)> LogError;
  // Runs the calls queued while no window layer is set (tests).
  static void ProcessQueuedCalls();

 private:
  void OwnerDestroyed(TComponent* sender);
  void NormalizeFormItems();
  void Chain(bool on);

  std::string registryKey_ = "Software\\";
  ToxpOptions options_ = 15;
  std::function<void(TComponent*)> savedOnDestroy_;
  bool chained_ = false;
  bool loading_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace qx
