#include "skin/property_persistence.h"

#include <cstdio>
#include <deque>

#include "platform/core/component_stream.h"
#include "platform/core/number_text.h"
#include "platform/core/paths.h"
#include "platform/core/registry.h"
#include "platform/core/text.h"

namespace qx {

namespace {

// A blob begins with a class name field of 32 bytes, zero-padded, so at most 31 characters count;
// "03" follows, and the component stream starts at byte 34.
constexpr int kBlobNameSize = 32;
// Stands in the class name field when a picture, a graphic or a list of lines holds nothing, so
// that loading clears the target.
constexpr char kEmptyBlob[] = "EMPTY";
constexpr char kCarrier[] = "TCarrier";
constexpr char kPersistentPrefix[] = "Persistent.";

std::deque<std::function<void()>>& PendingCalls() {
  static std::deque<std::function<void()>> calls;
  return calls;
}

// Errors go to the installed log, else to the standard error stream.
void Report(const std::string& text) {
  if (ToxPersist::LogError)
    ToxPersist::LogError(text);
  else
    std::fprintf(stderr, "%s\n", text.c_str());
}

std::string BlobHead(std::string_view name) {
  std::string head(kBlobNameSize, '\0');
  name = name.substr(0, kBlobNameSize - 1);
  head.replace(0, name.size(), name);
  return head + "03";
}


std::string ProgramFile() { return ExtractFileName(ProgramFileName()); }

// Hex text for binary values in the registry stand-in, which holds text only.
std::string ToHex(std::string_view bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string s;
  for (unsigned char c : bytes) {
    s += digits[c >> 4];
    s += digits[c & 15];
  }
  return s;
}

// Stops at the first pair that is not hex and drops an odd last digit: "41G0" and "414" both give
// the one byte 0x41.
std::string FromHex(std::string_view text) {
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  std::string out;
  for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
    const int hi = digit(text[i]), lo = digit(text[i + 1]);
    if (hi < 0 || lo < 0) break;
    out += static_cast<char>(hi * 16 + lo);
  }
  return out;
}

// Turns a property into a stream value. A missing getter counts as 0 or empty text; kinds without
// a case give vaNil, which WriteObjectBlob leaves out, so objects nested in an object are not
// stored.
TStreamValue ValueOf(const TPersistent& obj, const TPropInfo& p) {
  switch (p.Type.Kind) {
    case TTypeKind::Integer:
      // A colour with a name is written as that name.
      if (SameText(p.Type.Name, "TColor") && p.GetOrd)
        if (auto n = ColorToIdent(static_cast<TColor>(p.GetOrd(obj)))) return TStreamValue::Ident(*n);
      return TStreamValue::Integer(p.GetOrd ? p.GetOrd(obj) : 0);
    case TTypeKind::Char: return TStreamValue::Integer(p.GetOrd ? p.GetOrd(obj) : 0);
    case TTypeKind::Enumeration: {
      const std::int64_t v = p.GetOrd ? p.GetOrd(obj) : 0;
      if (SameText(p.Type.Name, "Boolean")) return TStreamValue::Boolean(v != 0);
      if (v >= 0 && v < static_cast<std::int64_t>(p.Type.Names.size()))
        return TStreamValue::Ident(p.Type.Names[static_cast<std::size_t>(v)]);
      return TStreamValue::Integer(v);
    }
    case TTypeKind::Set: {
      TStreamValue s;
      s.Tag = vaSet;
      const std::int64_t v = p.GetOrd ? p.GetOrd(obj) : 0;
      // Bit i stands for name i: with the names A, B, C the value 5 gives A and C. Bits past the
      // names or past 31 are left out.
      for (std::size_t bit = 0; bit < p.Type.Names.size() && bit < 32; ++bit)
        if (v & (std::int64_t{1} << bit)) s.Names.push_back(p.Type.Names[bit]);
      return s;
    }
    case TTypeKind::String: return TStreamValue::String(p.GetStr ? p.GetStr(obj) : std::string());
    default: {
      TStreamValue nil;
      nil.Tag = vaNil;
      return nil;
    }
  }
}

// The counterpart of ValueOf. A tag that does not suit the property's kind leaves the property as
// it was, as does an unknown colour or enumeration name.
void ApplyValue(TPersistent& obj, const TPropInfo& p, const TStreamValue& v) {
  switch (p.Type.Kind) {
    case TTypeKind::Integer:
    case TTypeKind::Char:
      if (p.SetOrd && v.Tag >= vaInt8 && v.Tag <= vaInt32) p.SetOrd(obj, v.Int);
      if (p.SetOrd && v.Tag == vaInt64) p.SetOrd(obj, v.Int);
      if (p.SetOrd && v.Tag == vaIdent) {
        if (auto c = IdentToColor(v.Text)) p.SetOrd(obj, *c);
      }
      break;
    case TTypeKind::Enumeration:
      if (!p.SetOrd) break;
      if (v.Tag == vaTrue || v.Tag == vaFalse) p.SetOrd(obj, v.Tag == vaTrue ? 1 : 0);
      for (std::size_t i = 0; v.Tag == vaIdent && i < p.Type.Names.size(); ++i)
        if (SameText(p.Type.Names[i], v.Text)) p.SetOrd(obj, static_cast<std::int64_t>(i));
      break;
    case TTypeKind::Set:
      if (p.SetOrd && v.Tag == vaSet) {
        // Starts from no bits, so members missing from the stream are removed; unknown names are
        // dropped.
        std::int64_t bits = 0;
        for (const std::string& n : v.Names)
          for (std::size_t i = 0; i < p.Type.Names.size() && i < 32; ++i)
            if (SameText(p.Type.Names[i], n)) bits |= std::int64_t{1} << i;
        p.SetOrd(obj, bits);
      }
      break;
    case TTypeKind::String:
      if (p.SetStr && (v.Tag == vaString || v.Tag == vaLString)) p.SetStr(obj, v.Text);
      break;
    default: break;
  }
}

}  // namespace

// ---- item fields -------------------------------------------------------------

std::string GetItemField(std::string_view text, int index, char separator) {
  int field = 0;
  std::size_t start = 0;
  // Runs one step past the last character, so the text's end closes the last field like a
  // separator. A missing field and an empty one both give "".
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == separator) {
      if (field == index) return Trim(text.substr(start, i - start));
      ++field;
      start = i + 1;
    }
  }
  return {};
}

std::string SetItemField(std::string_view text, int index, std::string_view value, char separator) {
  int field = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == separator) {
      if (field == index) {
        // Only the field's own characters are replaced; the other fields keep their text and
        // blanks.
        std::string out(text.substr(0, start));
        out += value;
        out += text.substr(i);
        return out;
      }
      ++field;
      start = i + 1;
    }
  }
  std::string out(text);
  // field is now the number of fields present. With ';' as separator, setting index 4 in "a;b" (2
  // fields) appends three separators, "a;b;;;", before the value.
  for (; field <= index; ++field) out += separator;
  out += value;
  return out;
}

// ---- blobs -------------------------------------------------------------------

std::string WriteObjectBlob(const TPersistent* object) {
  // No object gives no bytes at all; ReadObjectBlob ignores such a blob, so the target keeps its
  // state, unlike with EMPTY.
  if (object == nullptr) return {};
  TStreamObject carrier;
  carrier.ClassName = kCarrier;
  if (auto* picture = dynamic_cast<const TPersistentPicture*>(object)) {
    // The graphic's class (a short string) and then its file's bytes.
    if (picture->Empty()) return BlobHead(kEmptyBlob);
    const std::string cls = picture->GraphicClass().substr(0, 255);
    TStreamValue data;
    data.Tag = vaBinary;
    // For TBitmap the data is the byte 7, the seven letters and then the file's bytes from offset
    // 8.
    data.Text = std::string(1, static_cast<char>(cls.size())) + cls + picture->Data();
    carrier.Properties.push_back({std::string(kPersistentPrefix) + "Data", std::move(data)});
  } else if (auto* graphic = dynamic_cast<const TPersistentGraphic*>(object)) {
    if (graphic->Empty()) return BlobHead(kEmptyBlob);
    TStreamValue data;
    data.Tag = vaBinary;
    // No class prefix here: the blob's head already holds the graphic's own class.
    data.Text = graphic->Data();
    carrier.Properties.push_back({std::string(kPersistentPrefix) + "Data", std::move(data)});
  } else if (auto* strings = dynamic_cast<const TPersistentStrings*>(object)) {
    if (strings->Lines.Empty()) return BlobHead(kEmptyBlob);
    std::vector<TStreamValue> lines;
    for (int i = 0; i < strings->Lines.Count(); ++i) lines.push_back(TStreamValue::String(strings->Lines[i]));
    carrier.Properties.push_back({std::string(kPersistentPrefix) + "Strings", TStreamValue::List(std::move(lines))});
  } else {
    for (const TPropInfo* p : GetPropList(*object)) {
      if (!p->Stored) continue;
      TStreamValue v = ValueOf(*object, *p);
      if (v.Tag != vaNil) carrier.Properties.push_back({kPersistentPrefix + p->Name, std::move(v)});
    }
  }
  return BlobHead(object->ClassName()) + WriteComponentStream(carrier);
}

void ReadObjectBlob(TPersistent& object, std::string_view blob) {
  if (blob.size() < kBlobNameSize) return;
  std::string_view field = blob.substr(0, kBlobNameSize);
  const std::string name(field.substr(0, std::min(field.find('\0'), field.size())));
  auto* picture = dynamic_cast<TPersistentPicture*>(&object);
  auto* graphic = dynamic_cast<TPersistentGraphic*>(&object);
  auto* strings = dynamic_cast<TPersistentStrings*>(&object);
  // EMPTY stands where the class name would, so it is checked first; a target that is no picture,
  // graphic or list of lines stays as it is.
  if (SameText(name, kEmptyBlob)) {
    if (picture) picture->Clear();
    if (graphic) graphic->Clear();
    if (strings) strings->Lines.Clear();
    return;
  }
  // A blob written for another class changes nothing; a blob of just 32 bytes fails here too, as
  // its "03" is missing.
  if (!SameText(name, object.ClassName()) || blob.substr(kBlobNameSize, 2) != "03") return;
  const std::string_view stream = blob.substr(kBlobNameSize + 2);
  if (stream.substr(0, 4) != ComponentStreamSignature) return;
  // Read whole before anything changes, so a damaged stream changes nothing.
  const TStreamObject carrier = ReadComponentStream(stream);
  if (picture || graphic) {
    const TStreamProperty* data = nullptr;
    for (const TStreamProperty& p : carrier.Properties)
      if (SameText(p.Name, std::string(kPersistentPrefix) + "Data") && p.Value.Tag == vaBinary) data = &p;
    if (data == nullptr) return;
    const std::string& bytes = data->Value.Text;
    if (graphic) {
      graphic->SetData(bytes);
      return;
    }
    // Through unsigned char, lengths from 128 to 255 stay positive. With length 7 the data needs
    // at least 8 bytes, and the file's bytes start at offset 8.
    const std::size_t length = bytes.empty() ? 0 : static_cast<unsigned char>(bytes[0]);
    if (bytes.empty() || bytes.size() < 1 + length)
      throw EComponentStreamError("Invalid stream format: the picture's graphic class runs past its data");
    const std::string cls = bytes.substr(1, length);
    // A graphic class of no reader: the picture stays as it was.
    if (!IsGraphicClass(cls)) return;
    picture->SetGraphic(cls, bytes.substr(1 + length));
    return;
  }
  if (strings) {
    // Lines are gathered aside, so a stream without a list leaves the target's lines alone, while
    // an empty list empties them.
    TStringList lines;
    bool found = false;
    for (const TStreamProperty& p : carrier.Properties) {
      if (!SameText(p.Name, std::string(kPersistentPrefix) + "Strings") || p.Value.Tag != vaList) continue;
      found = true;
      for (const TStreamValue& item : p.Value.Items)
        if (item.Tag == vaString || item.Tag == vaLString) lines.Add(item.Text);
    }
    if (!found) return;
    ++strings->UpdateCount;
    strings->Lines.Assign(lines);
    --strings->UpdateCount;
    return;
  }
  for (const TStreamProperty& sp : carrier.Properties) {
    if (!StartsText(kPersistentPrefix, sp.Name)) continue;
    // sizeof counts the closing zero, hence the - 1: the prefix is 11 characters, and
    // "Persistent.Size" looks up "Size".
    if (const TPropInfo* p = GetPropInfo(object, std::string_view(sp.Name).substr(sizeof(kPersistentPrefix) - 1)))
      ApplyValue(object, *p, sp.Value);
  }
}

// ---- the component -----------------------------------------------------------

std::function<void(std::function<void()>)> ToxPersist::QueueCall;
std::function<void(const std::string&)> ToxPersist::ShowExceptBox;
std::function<void(const std::string&)> ToxPersist::LogError;

void ToxPersist::ProcessQueuedCalls() {
  auto& calls = PendingCalls();
  while (!calls.empty()) {
    // The call leaves the queue before it runs, so it may queue further calls, which this loop
    // also runs, and one that throws is not repeated.
    auto call = std::move(calls.front());
    calls.pop_front();
    call();
  }
}

ToxPersist::ToxPersist(TComponent* owner) : TComponent(owner) {}

// Clearing the flag turns a Restore still queued, and a handler still held by the form, into a
// call that does nothing; both keep only a weak reference to it.
ToxPersist::~ToxPersist() {
  *alive_ = false;
  // Leaving a form that lives on: its OnDestroy must not reach us any more.
  if (chained_ && Owner() && !Owner()->Destroying()) Chain(false);
}

void ToxPersist::SetRegistryKey(std::string_view value) {
  if (value == registryKey_) return;
  std::string key;
  for (char c : value) {
    if (c == '\\' && !key.empty() && key.back() == '\\') continue;
    key += c;
  }
  if (!key.empty() && key.front() == '\\') key.erase(0, 1);
  if (!key.empty() && key.back() == '\\') key.pop_back();
  registryKey_ = key;
}

void ToxPersist::SetOptions(ToxpOptions value) {
  // Both automatic options hang on a form's life, so they are dropped when the owner is not a
  // form.
  if (!Owner() || !ObjectInheritsFrom(*Owner(), "TForm")) value &= ~(oxpAutoSave | oxpAutoLoad);
  if (value == options_) return;
  const bool wasSave = options_ & oxpAutoSave;
  options_ = value;
  const bool isSave = options_ & oxpAutoSave;
  if (!loading_ && wasSave != isSave) Chain(isSave);
}

void ToxPersist::Chain(bool on) {
  auto* form = dynamic_cast<TCustomForm*>(Owner());
  // Repeating the current state does nothing; hooking twice would save our own handler as the
  // earlier one, and OwnerDestroyed would end up calling itself.
  if (form == nullptr || on == chained_) return;
  if (on) {
    savedOnDestroy_ = form->OnDestroy;
    std::weak_ptr<bool> alive = alive_;
    form->OnDestroy = [this, alive](TComponent* sender) {
      if (auto a = alive.lock(); a && *a) OwnerDestroyed(sender);
    };
  } else {
    form->OnDestroy = savedOnDestroy_;
    savedOnDestroy_ = nullptr;
  }
  chained_ = on;
}

// ResolveItem maps "(TForm)" to the owner, so the rewritten lines still find the form after it is
// renamed: a first field Form1 on the form Form1 becomes (TForm).
void ToxPersist::NormalizeFormItems() {
  if (!Owner() || !ObjectInheritsFrom(*Owner(), "TForm")) return;
  const std::string ownerName = OwnerName(Owner());
  for (int i = 0; i < Items.Count(); ++i)
    if (SameText(GetItemField(Items[i], 0), ownerName)) Items.SetString(i, SetItemField(Items[i], 0, "(TForm)"));
}

void ToxPersist::Loaded() {
  TComponent::Loaded();
  NormalizeFormItems();
  if ((options_ & oxpAutoSave) && Owner() && ObjectInheritsFrom(*Owner(), "TForm")) Chain(true);
  if (options_ & oxpAutoLoad) PostRestore();
}

// Restore is put in a queue rather than called, so it runs after Loaded has returned; the weak
// flag covers a component deleted while the call waits.
void ToxPersist::PostRestore() {
  std::weak_ptr<bool> alive = alive_;
  auto call = [this, alive] {
    if (auto a = alive.lock(); a && *a) Restore();
  };
  if (QueueCall)
    QueueCall(call);
  else
    PendingCalls().push_back(call);
}

void ToxPersist::OwnerDestroyed(TComponent* sender) {
  // The form's earlier handler goes first, so what it changes is still saved.
  if (savedOnDestroy_) savedOnDestroy_(sender);
  // The form is going whatever happens here: a save that fails (a folder
  // without write access, say) is logged and the form still closes.
  try {
    Save();
  } catch (const std::exception& e) {
    Report(std::string("Saving the properties failed: ") + e.what());
  }
}

bool ToxPersist::DoBeforeLoad() {
  bool cancel = false;
  if (BeforeLoad) BeforeLoad(*this, cancel);
  return cancel;
}
void ToxPersist::DoAfterLoad() {
  if (AfterLoad) AfterLoad(*this);
}
bool ToxPersist::DoBeforeSave() {
  bool cancel = false;
  if (BeforeSave) BeforeSave(*this, cancel);
  return cancel;
}
void ToxPersist::DoAfterSave() {
  if (AfterSave) AfterSave(*this);
}

// An unnamed component answers its class name without the first letter, TMainForm giving MainForm.
std::string ToxPersist::OwnerName(const TComponent* component) {
  if (component == nullptr) return {};
  if (!component->Name().empty()) return component->Name();
  const std::string cls = component->ClassName();
  return cls.empty() ? cls : cls.substr(1);
}

std::string ToxPersist::FormKey() const { return OwnerName(Owner()) + "\\" + Name(); }

std::string ToxPersist::StorageDirectory() const {
  // The program's folder when it can be written, else the settings folder;
  // there are no separate system folders here, so all three kinds agree.
  return ConfigDir();
}

std::string ToxPersist::QualifyFileName(std::string_view name) const {
  const std::string n = ToSlashes(name);
  if (n.find('/') != std::string::npos) return n;
  // The two parts are joined as they are, so the directory must end with its separator.
  return StorageDirectory() + n;
}

std::string ToxPersist::OxpFileName() const {
  return QualifyFileName((options_ & oxpAutoFileName) ? ChangeFileExt(ProgramFile(), ".oxp") : FileName);
}
std::string ToxPersist::IniFileName() const {
  return QualifyFileName((options_ & oxpAutoFileName) ? ChangeFileExt(ProgramFile(), ".ini") : FileName);
}
std::string ToxPersist::StorageKey() const { return (options_ & oxpAutoRegKey) ? FormKey() : registryKey_; }
// For the owner MainForm and the component Persist1 in the program demo this is
// Software\demo\MainForm\Persist1, where StorageKey gives just MainForm\Persist1.
std::string ToxPersist::RegistryPath() const {
  return (options_ & oxpAutoRegKey) ? "Software\\" + ProgramFile() + "\\" + FormKey() : registryKey_;
}

void ToxPersist::Save() {
  if (DoBeforeSave()) return;
  switch (StorageType) {
    case oxpFile: SaveToOxpFile(OxpFileName()); break;
    case oxpRegistry: SaveToRegistry(RegistryPath()); break;
    case oxpIniFile: SaveToIni(IniFileName()); break;
  }
  DoAfterSave();
}

// A file that is not there yet is no error: nothing changes and AfterLoad still runs.
void ToxPersist::Restore() {
  if (DoBeforeLoad()) return;
  switch (StorageType) {
    case oxpFile:
      if (FileExists(OxpFileName())) LoadFromOxpFile(OxpFileName());
      break;
    case oxpRegistry: LoadFromRegistry(RegistryPath()); break;
    case oxpIniFile:
      if (FileExists(IniFileName())) LoadFromIni(IniFileName());
      break;
  }
  DoAfterLoad();
}

// ---- the per-item walk -------------------------------------------------------

bool ToxPersist::IsBlobProperty(const TPropInfo& p) {
  // A property of a component class is a reference, kept as the component's name in text; other
  // objects are stored by their contents.
  return p.Type.Kind == TTypeKind::Class && !InheritsFrom(p.Type.ClassName, "TComponent");
}

std::function<bool(ToxPersist&)> ToxPersist::SetupDialog;

bool ToxPersist::ShowSetupDialog() { return SetupDialog ? SetupDialog(*this) : false; }

std::string ToxPersist::SetupDialogCaption() const {
  if (auto* form = dynamic_cast<const TCustomForm*>(Owner())) return form->Caption + " Setup Dialog";
  return "oxPersistEdit";
}

// Reads field 0 (component), 1 (property path) and 3 (value name). For Label1 and Font.Size it
// steps from the label to its font object and finds Size there. Where no property matches, Parent
// and Bounds of a control are accepted as made-up properties, with t.prop null. Callers pass a
// fresh t, as a false result may leave it partly filled.
bool ToxPersist::ResolveItem(const std::string& line, TResolvedItem& t) const {
  const std::string comp = GetItemField(line, 0), path = GetItemField(line, 1);
  t.valueName = GetItemField(line, 3);
  if (comp.empty() && path.empty() && t.valueName.empty()) return false;
  TComponent* c = nullptr;
  if (comp == "(TForm)")
    c = Owner();
  else if (Owner())
    c = Owner()->FindComponent(comp);
  if (c == nullptr) return false;
  TPersistent* obj = c;
  std::size_t start = 0;
  std::string last = path;
  // Each part before a dot must be an object property with a getter and a live object, else the
  // line is not resolved.
  for (std::size_t dot = path.find('.'); dot != std::string::npos; dot = path.find('.', start)) {
    const TPropInfo* p = GetPropInfo(*obj, path.substr(start, dot - start));
    if (p == nullptr || p->Type.Kind != TTypeKind::Class || !p->GetObj) return false;
    obj = p->GetObj(*obj);
    if (obj == nullptr) return false;
    start = dot + 1;
    last = path.substr(start);
  }
  t.object = obj;
  t.prop = GetPropInfo(*obj, last);
  if (t.prop) return true;
  t.control = dynamic_cast<TControl*>(obj);
  if (t.control == nullptr) return false;
  t.parent = SameText(last, "Parent");
  t.bounds = SameText(last, "Bounds");
  return t.parent || t.bounds;
}

namespace {

// The bounds read left;top;width;height, such as 10;20;75;25; the parent is given by name, empty
// when there is none.
std::string PseudoText(const TControl& c, bool parent) {
  if (parent) return c.Parent() ? c.Parent()->Name() : std::string();
  return std::to_string(c.Left()) + ";" + std::to_string(c.Top()) + ";" + std::to_string(c.Width()) + ";" +
         std::to_string(c.Height());
}

void RestorePseudo(TControl& c, bool parent, std::string_view text) {
  if (parent) {
    const std::string name(text);
    // The control's own components are searched before its owner's; a name that finds no window
    // control leaves the parent as it is.
    TComponent* found = c.FindComponent(name);
    if (found == nullptr && c.Owner()) found = c.Owner()->FindComponent(name);
    auto* p = dynamic_cast<TWinControl*>(found);
    if (p == nullptr) return;
    // The control itself or anything inside it cannot hold it: that would
    // make a cycle of parents.
    if (auto* self = dynamic_cast<TWinControl*>(&c); self && self->ContainsControl(p)) return;
    c.SetParent(p);
    return;
  }
  // Starting from the present bounds keeps a side whose field is missing or not a number.
  int v[4] = {c.Left(), c.Top(), c.Width(), c.Height()};
  for (int i = 0; i < 4; ++i) {
    int n = 0;
    if (TryStrToInt(GetItemField(text, i), n)) v[i] = n;
  }
  c.SetBounds(v[0], v[1], v[2], v[3]);
}

}  // namespace

// The text is made for TextToProperty. An enumeration value outside the names gives "", which
// matches no name there, so loading leaves the property alone.
std::string ToxPersist::PropertyToText(const TPersistent& object, const TPropInfo& p) {
  switch (p.Type.Kind) {
    case TTypeKind::Integer: {
      const std::int64_t v = p.GetOrd ? p.GetOrd(object) : 0;
      if (SameText(p.Type.Name, "TColor"))
        if (auto n = ColorToIdent(static_cast<TColor>(v))) return *n;
      if (SameText(p.Type.Name, "TCursor"))
        if (auto n = CursorToIdent(static_cast<int>(v))) return *n;
      return std::to_string(v);
    }
    case TTypeKind::Char: return std::string(1, static_cast<char>(p.GetOrd ? p.GetOrd(object) : 0));
    case TTypeKind::Enumeration: {
      const std::int64_t v = p.GetOrd ? p.GetOrd(object) : 0;
      if (v >= 0 && v < static_cast<std::int64_t>(p.Type.Names.size())) return p.Type.Names[static_cast<std::size_t>(v)];
      return {};
    }
    case TTypeKind::String: return p.GetStr ? p.GetStr(object) : std::string();
    case TTypeKind::Set: {
      const std::int64_t v = p.GetOrd ? p.GetOrd(object) : 0;
      std::string s = "[";
      bool first = true;
      // A bit without a name is written as its number: with the names A, B, C the value 9 gives
      // [A,3].
      for (std::size_t bit = 0; bit < 32; ++bit) {
        if (!(v & (std::int64_t{1} << bit))) continue;
        if (!first) s += ",";
        s += bit < p.Type.Names.size() ? p.Type.Names[bit] : std::to_string(bit);
        first = false;
      }
      return s + "]";
    }
    case TTypeKind::Class:
      if (InheritsFrom(p.Type.ClassName, "TComponent")) {
        auto* ref = p.GetObj ? dynamic_cast<TComponent*>(p.GetObj(object)) : nullptr;
        return ref ? ref->Name() : std::string();
      }
      return {};
    default: return {};
  }
}

// Sets a property from its text. Empty text leaves numbers, characters and sets unchanged, while a
// string property becomes empty.
void ToxPersist::TextToProperty(TPersistent& object, const TPropInfo& p, std::string_view text) {
  switch (p.Type.Kind) {
    case TTypeKind::Integer: {
      if (text.empty() || !p.SetOrd) return;
      if (SameText(p.Type.Name, "TColor"))
        if (auto c = IdentToColor(text)) return p.SetOrd(object, *c);
      if (SameText(p.Type.Name, "TCursor"))
        if (auto c = IdentToCursor(text)) return p.SetOrd(object, *c);
      std::int64_t v = 0;
      // Text that is neither a known name nor a number sets 0.
      if (!TryStrToInt64(Trim(text), v)) v = 0;
      p.SetOrd(object, v);
      return;
    }
    case TTypeKind::Char:
      if (!text.empty() && p.SetOrd) p.SetOrd(object, static_cast<unsigned char>(text[0]));
      return;
    case TTypeKind::Enumeration:
      for (std::size_t i = 0; p.SetOrd && i < p.Type.Names.size(); ++i)
        if (SameText(p.Type.Names[i], text)) return p.SetOrd(object, static_cast<std::int64_t>(i));
      return;
    case TTypeKind::String:
      if (p.SetStr) p.SetStr(object, std::string(text));
      return;
    case TTypeKind::Set: {
      if (!p.SetOrd || text.empty() || text[0] != '[') return;
      std::string_view inner = text.substr(1);
      if (const auto close = inner.find(']'); close != std::string_view::npos) inner = inner.substr(0, close);
      // The set is built from empty: "[]" clears it.
      std::int64_t bits = 0;
      // Reads at most as many names as the type has and stops at the first empty one. With the
      // names A, B, C the text "[A,C]" gives 1 | 4 = 5.
      for (std::size_t i = 0; i < p.Type.Names.size(); ++i) {
        const std::string name = GetItemField(inner, static_cast<int>(i), ',');
        if (name.empty()) break;
        for (std::size_t k = 0; k < p.Type.Names.size() && k < 32; ++k)
          if (SameText(p.Type.Names[k], name)) bits |= std::int64_t{1} << k;
      }
      p.SetOrd(object, bits);
      return;
    }
    case TTypeKind::Class: {
      if (!InheritsFrom(p.Type.ClassName, "TComponent") || !p.SetObj) return;
      TComponent* found = nullptr;
      const std::string name(text);
      // The search needs a component to start from: its own parts come first, then its owner's.
      if (auto* comp = dynamic_cast<TComponent*>(&object)) {
        found = comp->FindComponent(name);
        if (found == nullptr && comp->Owner()) found = comp->Owner()->FindComponent(name);
      }
      // A component of the wrong class counts as not found, and either way the property is set to
      // null.
      if (found && !ObjectInheritsFrom(*found, p.Type.ClassName)) found = nullptr;
      p.SetObj(object, found);
      return;
    }
    default: return;
  }
}

void ToxPersist::SaveToStore(ToxRegFile& store, bool onlyOffered) {
  for (int i = 0; i < Items.Count(); ++i) {
    const std::string& line = Items[i];
    // With onlyOffered just the lines whose field 7 is "1" are written; otherwise the lines whose
    // field 6 is "1" are left out.
    if (onlyOffered ? GetItemField(line, 7) != "1" : GetItemField(line, 6) == "1") continue;
    TResolvedItem t;
    if (!ResolveItem(line, t)) continue;
    try {
      if (t.prop && IsBlobProperty(*t.prop)) {
        const std::string blob = WriteObjectBlob(t.prop->GetObj ? t.prop->GetObj(*t.object) : nullptr);
        store.WriteBinaryData(t.valueName, blob.data(), blob.size());
      } else if (t.prop) {
        store.WriteString(t.valueName, PropertyToText(*t.object, *t.prop));
      } else {
        store.WriteString(t.valueName, PseudoText(*t.control, t.parent));
      }
    } catch (const std::exception& e) {
      Report(std::string("Saving \"") + line + "\": " + e.what());
    }
  }
}

// Field 6 is not looked at here, so a line left out of saving is still restored when the store
// holds its value.
void ToxPersist::LoadFromStore(const ToxRegFile& store, bool onlyOffered) {
  for (int i = 0; i < Items.Count(); ++i) {
    const std::string& line = Items[i];
    if (onlyOffered && GetItemField(line, 7) != "1") continue;
    TResolvedItem t;
    if (!ResolveItem(line, t) || !store.ValueExists(t.valueName)) continue;
    try {
      if (t.prop && IsBlobProperty(*t.prop)) {
        const std::uint32_t size = store.GetDataSize(t.valueName);
        // When the value holds fewer bytes than its recorded size, as after a lost data mark, the
        // blob stays empty and ReadObjectBlob ignores it. FindValue is not null, as ValueExists
        // was asked above.
        std::string blob(store.FindValue(t.valueName)->Data.size() < size ? 0 : size, '\0');
        store.ReadBinaryData(t.valueName, blob.data(), blob.size());
        if (TPersistent* obj = t.prop->GetObj ? t.prop->GetObj(*t.object) : nullptr) ReadObjectBlob(*obj, blob);
      } else if (t.prop) {
        TextToProperty(*t.object, *t.prop, store.ReadString(t.valueName));
      } else {
        RestorePseudo(*t.control, t.parent, store.ReadString(t.valueName));
      }
    } catch (const std::exception& e) {
      Report(std::string("Restoring \"") + line + "\": " + e.what());
      if (ShowExceptBox) ShowExceptBox("except");
    }
  }
}

void ToxPersist::SaveToOxpFile(const std::string& path) {
  ToxRegFile store;
  if (FileExists(path)) store.LoadFromFile(path);  // values of other keys stay
  // Opened after the load, which moves the current key to that of the last record read.
  store.OpenKey(StorageKey());
  SaveToStore(store, false);
  store.SaveToFile(path);
}

void ToxPersist::LoadFromOxpFile(const std::string& path) {
  ToxRegFile store;
  store.LoadFromFile(path);
  store.OpenKey(StorageKey());
  LoadFromStore(store, false);
}

void ToxPersist::SaveToRegistry(const std::string& key) {
  TRegistry reg(RootKey == oxpHKEY_LOCAL_MACHINE ? RegRoot::LocalMachine : RegRoot::CurrentUser);
  ToxIniFile file(reg.FileName());
  const std::string section = reg.SectionFor(key);
  ToxRegFile values;
  // No key is opened in this store; its values and the ReadString below both use the empty key.
  SaveToStore(values, false);
  for (const ToxRegFile::Value& v : values.Values()) {
    try {
      file.WriteString(section, v.Name, v.Type == oxrBinary ? "hex:" + ToHex(v.Data) : values.ReadString(v.Name));
    } catch (const std::exception& e) {
      Report(std::string("Saving \"") + v.Name + "\": " + e.what());
    }
  }
}

void ToxPersist::LoadFromRegistry(const std::string& key) {
  TRegistry reg(RootKey == oxpHKEY_LOCAL_MACHINE ? RegRoot::LocalMachine : RegRoot::CurrentUser);
  if (!reg.OpenKeyReadOnly(key)) return;
  ToxRegFile values;
  for (int i = 0; i < Items.Count(); ++i) {
    TResolvedItem t;
    if (!ResolveItem(Items[i], t)) continue;
    // A value that cannot be read is passed over here; LoadFromStore then finds none under that
    // name and leaves the property alone.
    try {
      const auto text = reg.ReadValue(t.valueName);
      if (!text) continue;
      if (t.prop && IsBlobProperty(*t.prop)) {
        const std::string bytes = StartsText("hex:", *text) ? FromHex(text->substr(4)) : std::string();
        values.WriteBinaryData(t.valueName, bytes.data(), bytes.size());
      } else {
        values.WriteString(t.valueName, *text);
      }
    } catch (const std::exception&) {
    }
  }
  LoadFromStore(values, false);
}

void ToxPersist::SaveToIni(const std::string& path) {
  ToxIniFile file(path);
  file.Section = StorageKey();
  for (int i = 0; i < Items.Count(); ++i) {
    const std::string& line = Items[i];
    if (GetItemField(line, 6) == "1") continue;
    TResolvedItem t;
    // Blobs are left out of the INI kind, in saving and loading alike.
    if (!ResolveItem(line, t) || (t.prop && IsBlobProperty(*t.prop))) continue;
    try {
      file.WriteString(file.Section, t.valueName,
                       t.prop ? PropertyToText(*t.object, *t.prop) : PseudoText(*t.control, t.parent));
    } catch (const std::exception& e) {
      Report(std::string("Saving \"") + line + "\": " + e.what());
    }
  }
}

void ToxPersist::LoadFromIni(const std::string& path) {
  ToxIniFile file(path);
  file.Section = StorageKey();
  for (int i = 0; i < Items.Count(); ++i) {
    const std::string& line = Items[i];
    TResolvedItem t;
    if (!ResolveItem(line, t) || (t.prop && IsBlobProperty(*t.prop))) continue;
    // Asking first tells a missing key from an empty one: a missing key leaves a text property as
    // it was, an empty one empties it.
    if (!file.ValueExists(file.Section, t.valueName)) continue;
    try {
      const std::string text = file.ReadString(file.Section, t.valueName, "");
      if (t.prop)
        TextToProperty(*t.object, *t.prop, text);
      else
        RestorePseudo(*t.control, t.parent, text);
    } catch (const std::exception& e) {
      Report(std::string("Restoring \"") + line + "\": " + e.what());
      if (ShowExceptBox) ShowExceptBox("except");
    }
  }
}

}  // namespace qx
