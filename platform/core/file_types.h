#pragma once
// File-type associations, read only: what the desktop registers for a file
// extension (its file type, content type, description, icon, edit flags and
// shell verbs with their command lines). TRegExt reads an extension,
// TRegFileType a registered file type with its verbs (TRegShellCommands,
// TRegShellCommand). They read through TClassesRegistry, a read-only view of
// the classes key; TFakeClassesRegistry fills one in memory (tests), and
// TMimeClassesRegistry answers from the freedesktop shared MIME database and
// the desktop entries (.desktop files) of the XDG data folders. Nothing is
// ever written.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace qx {

// ---- the read-only classes key ----

enum class TRegValueKind { None, String, Binary, Integer };

struct TRegValue {
  TRegValueKind Kind = TRegValueKind::None;
  std::string Text;                  // String
  std::vector<std::uint8_t> Bytes;   // Binary
  std::uint32_t Number = 0;          // Integer
  bool Exists() const { return Kind != TRegValueKind::None; }
  // The value's size in bytes as the registry counts it (a string with its terminator).
  std::size_t Size() const;
};

// Keys are paths below the classes root, parts separated by "\", matched
// without regard to letter case. A value name "" is the key's default value.
class TClassesRegistry {
 public:
  virtual ~TClassesRegistry() = default;
  virtual bool KeyExists(std::string_view key) const = 0;
  // Kind None when the key or the value is missing.
  virtual TRegValue Value(std::string_view key, std::string_view name) const = 0;
  // The names of the key's direct subkeys; empty when it is missing.
  virtual std::vector<std::string> SubKeys(std::string_view key) const = 0;
};

// An in-memory classes key. Setting a value makes its key and the key's parents.
class TFakeClassesRegistry : public TClassesRegistry {
 public:
  void AddKey(std::string_view key);
  void SetString(std::string_view key, std::string_view name, std::string_view text);
  void SetBinary(std::string_view key, std::string_view name, std::vector<std::uint8_t> bytes);
  void SetInteger(std::string_view key, std::string_view name, std::uint32_t number);

  bool KeyExists(std::string_view key) const override;
  TRegValue Value(std::string_view key, std::string_view name) const override;
  std::vector<std::string> SubKeys(std::string_view key) const override;

 private:
  struct Key {
    std::string Name;  // as first given
    std::map<std::string, TRegValue> Values;  // by upper-cased name
  };
  void Set(std::string_view key, std::string_view name, TRegValue value);
  std::map<std::string, Key> keys_;  // by upper-cased path
};

// Where the MIME back end looks: the XDG data folders (most important first;
// each holds "mime/" and "applications/") and the XDG configuration folders
// (for "mimeapps.list").
struct TMimeRoots {
  std::vector<std::string> DataDirs;
  std::vector<std::string> ConfigDirs;
};
// From XDG_DATA_HOME, XDG_DATA_DIRS, XDG_CONFIG_HOME and XDG_CONFIG_DIRS with
// their usual defaults.
TMimeRoots DefaultMimeRoots();

// The classes key as the desktop gives it:
//   "<.ext>"                      default and "Content Type": the MIME type its glob names
//   "<type>"                      default: the type's comment
//   "<type>\DefaultIcon"          default: the type's icon name
//   "<type>\shell"                default: "open", when an application handles the type
//   "<type>\shell\open"           default: the application's name
//   "<type>\shell\open\command"   default: the application's command line (Exec)
// The folders are read once, at construction.
class TMimeClassesRegistry : public TClassesRegistry {
 public:
  explicit TMimeClassesRegistry(TMimeRoots roots = DefaultMimeRoots());

  bool KeyExists(std::string_view key) const override;
  TRegValue Value(std::string_view key, std::string_view name) const override;
  std::vector<std::string> SubKeys(std::string_view key) const override;

  // The MIME type registered for Ext (".txt"); "" when none.
  std::string TypeOfExtension(std::string_view ext) const;

 private:
  struct Handler {
    std::string Name, Exec;
  };
  bool KnownType(const std::string& type) const;
  std::string Comment(const std::string& type) const;
  std::string Icon(const std::string& type) const;
  const Handler* HandlerOf(const std::string& type) const;

  TMimeRoots roots_;
  std::map<std::string, std::pair<int, std::string>> globs_;  // lower-cased ".ext" -> weight, type
  std::set<std::string> types_;                               // lower-cased known types
  std::map<std::string, std::string> icons_;                  // type -> icon name
  std::map<std::string, std::vector<std::string>> defaults_;  // type -> desktop ids, in order
  mutable std::map<std::string, Handler> handlers_;           // type -> its application
};

// The registry the components read when given none: the one installed with
// SetClassesRegistry, else a TMimeClassesRegistry over DefaultMimeRoots()
// made on first use.
void SetClassesRegistry(const TClassesRegistry* registry);  // not owned; nullptr: the default
const TClassesRegistry& CurrentClassesRegistry();

// ---- the components ----

enum class TRegEditFlags {
  efHideType,
  edNoContentType,
  edNotDefined,
  edNoEditType,
  efNoRemoveType,
  efNoNewAction,
  efNoEditAction,
  edNoRemoveAction,
  efNoDescription,
  edNoChangeIcon,
  efNoSetDefault,
  efNoOpenSave
};
using TRegEditFlagsSet = std::set<TRegEditFlags>;
// The flag's bit in the registry's EditFlags value.
std::uint32_t EditFlagBit(TRegEditFlags flag);
// The OR of the flags' bits as 8 upper-case hexadecimal digits ("00010000").
std::string EditFlagsToHex(const TRegEditFlagsSet& flags);
// The flags whose bits are all present in Value.
TRegEditFlagsSet HexToEditFlags(std::uint32_t value);

enum class TRegShowExt { seNormal, seAlwaysShow, seNeverShow };

class TRegShellCommand {
 public:
  std::string Name;     // the verb
  std::string Caption;  // the verb key's default value
  std::string Command;  // the command line
  std::string DDEMessage, DDEApplication, DDETopic, DDEIfExec;
  bool UsesDDE = false;
};

class TRegShellCommands {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  // Raises std::out_of_range for an index outside 0..Count()-1.
  TRegShellCommand& Items(int index);
  const TRegShellCommand& Items(int index) const;
  // Adds a command named Name and returns its index; when one of that name
  // is present already, nothing is added and its index is returned.
  int Add(const std::string& name);
  // Removes the command at Index (nothing outside the list); when it was the
  // default, the default is chosen again.
  void Delete(int index);
  void Clear();

  std::string DefaultName;  // the default verb as the shell key names it
  // The default command; nullptr when there are no commands.
  const TRegShellCommand* DefaultCommand() const { return default_ < 0 ? nullptr : &items_[default_]; }
  int DefaultIndex() const { return default_; }
  // The command named DefaultName exactly, else the first named "open" in
  // any case, else the first.
  void ChooseDefault();

 private:
  std::vector<TRegShellCommand> items_;
  int default_ = -1;
};

class TRegExt;

class TRegFileType {
 public:
  explicit TRegFileType(const TClassesRegistry* registry = nullptr);
  ~TRegFileType();
  TRegFileType(const TRegFileType&) = delete;
  TRegFileType& operator=(const TRegFileType&) = delete;

  const std::string& Id() const { return id_; }
  // Stores a changed Id and copies it into the FileTypeId of every linked extension.
  void SetId(const std::string& id);

  std::string Desc;
  TRegEditFlagsSet EditFlags;
  TRegShowExt ShowExt = TRegShowExt::seNormal;
  std::string DefaultIcon;
  bool QuickView = false;
  std::function<void(TRegFileType*)> OnCopyType;  // kept for its owner; the reader never fires it
  bool IsShortcut = false;
  TRegShellCommands Commands;
  // The extensions linked to this type (not owned).
  const std::vector<TRegExt*>& Exts() const { return exts_; }

  void Clear();
  void ReadFromRegistry();

 private:
  friend class TRegExt;
  const TClassesRegistry& Registry() const;
  void ReadShellCommands(const std::string& typeKey);
  const TClassesRegistry* registry_;
  std::string id_;
  std::vector<TRegExt*> exts_;
};

class TRegExt {
 public:
  explicit TRegExt(const TClassesRegistry* registry = nullptr);
  ~TRegExt();
  TRegExt(const TRegExt&) = delete;
  TRegExt& operator=(const TRegExt&) = delete;

  const std::string& Ext() const { return ext_; }
  // Trims Value and puts a "." before it when it has none; raises
  // std::runtime_error "Invalid Extention" when that leaves fewer than two
  // characters.
  void SetExt(const std::string& value);

  std::string ContentType;
  bool BackupType = false;
  std::string FileTypeId;

  TRegFileType* RegFileType() const { return fileType_; }
  // Links this extension to FileType (nullptr: none), unlinking it from the previous one.
  void SetRegFileType(TRegFileType* fileType);

  void ReadFromRegistry();

 private:
  friend class TRegFileType;
  const TClassesRegistry& Registry() const;
  const TClassesRegistry* registry_;
  std::string ext_;
  TRegFileType* fileType_ = nullptr;
};

inline constexpr const char* kInvalidExtensionMessage = "Invalid Extention";

}  // namespace qx
