/*
 * Keeps a table of class names with their parents and published properties, so that properties can
 * be listed, read and set by name, and implements the component, control, font and picture objects
 * around it. A lookup starts at the object's ClassName() and climbs by parent name, so
 * RegisterBasicClasses must have run before the base classes are found. The accessors cast the
 * object without a check, so a property may be used only on objects of the class it was registered
 * for or its descendants. Ownership and parenthood are separate lists: an owner deletes its
 * components, a parent only lets go of its controls.
 */
#include "platform/core/published_properties.h"

#include <algorithm>
#include <map>

#include "platform/core/text.h"

namespace qx {

namespace {

// The parent is held by name, not by pointer, so a class can be registered before its parent and
// entries can move as the table grows.
struct ClassEntry {
  std::string name;
  std::string parent;
  std::vector<TPropInfo> props;
};

// Created on first use, so registrations made during static initialisation find the table ready.
std::vector<ClassEntry>& Classes() {
  static std::vector<ClassEntry> classes;
  return classes;
}

// The pointer holds only until the next registration, which may move the entries.
const ClassEntry* FindClass(std::string_view name) {
  for (const ClassEntry& c : Classes())
    if (SameText(c.name, name)) return &c;
  return nullptr;
}

struct NamedValue {
  int value;
  const char* name;
};

// The order shows outside: ColorIdents lists the names in it, and ToIdent gives the earlier name
// where two share a value.
const NamedValue kColors[] = {
    {clBlack, "clBlack"}, {clMaroon, "clMaroon"}, {clGreen, "clGreen"}, {clOlive, "clOlive"},
    {clNavy, "clNavy"}, {clPurple, "clPurple"}, {clTeal, "clTeal"}, {clGray, "clGray"},
    {clSilver, "clSilver"}, {clRed, "clRed"}, {clLime, "clLime"}, {clYellow, "clYellow"},
    {clBlue, "clBlue"}, {clFuchsia, "clFuchsia"}, {clAqua, "clAqua"}, {clWhite, "clWhite"},
    {clScrollBar, "clScrollBar"}, {clBackground, "clBackground"}, {clActiveCaption, "clActiveCaption"},
    {clInactiveCaption, "clInactiveCaption"}, {clMenu, "clMenu"}, {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"}, {clMenuText, "clMenuText"}, {clWindowText, "clWindowText"},
    {clCaptionText, "clCaptionText"}, {clActiveBorder, "clActiveBorder"}, {clInactiveBorder, "clInactiveBorder"},
    {clAppWorkSpace, "clAppWorkSpace"}, {clHighlight, "clHighlight"}, {clHighlightText, "clHighlightText"},
    {clBtnFace, "clBtnFace"}, {clBtnShadow, "clBtnShadow"}, {clGrayText, "clGrayText"},
    {clBtnText, "clBtnText"}, {clInactiveCaptionText, "clInactiveCaptionText"},
    {clBtnHighlight, "clBtnHighlight"}, {cl3DDkShadow, "cl3DDkShadow"}, {cl3DLight, "cl3DLight"},
    {clInfoText, "clInfoText"}, {clInfoBk, "clInfoBk"}, {clNone, "clNone"}, {clDefault, "clDefault"},
};

const NamedValue kCursors[] = {
    {0, "crDefault"}, {-1, "crNone"}, {-2, "crArrow"}, {-3, "crCross"}, {-4, "crIBeam"},
    {-5, "crSize"}, {-6, "crSizeNESW"}, {-7, "crSizeNS"}, {-8, "crSizeNWSE"}, {-9, "crSizeWE"},
    {-10, "crUpArrow"}, {-11, "crHourGlass"}, {-12, "crDrag"}, {-13, "crNoDrop"}, {-14, "crHSplit"},
    {-15, "crVSplit"}, {-16, "crMultiDrag"}, {-17, "crSQLWait"}, {-18, "crNo"}, {-19, "crAppStart"},
    {-20, "crHelp"}, {-21, "crHandPoint"},
};

template <std::size_t N>
std::optional<std::string> ToIdent(const NamedValue (&table)[N], int v) {
  for (const NamedValue& e : table)
    if (e.value == v) return std::string(e.name);
  return std::nullopt;
}

template <std::size_t N>
std::optional<int> FromIdent(const NamedValue (&table)[N], std::string_view s) {
  for (const NamedValue& e : table)
    if (SameText(e.name, s)) return e.value;
  return std::nullopt;
}

}  // namespace

// A name already present, in whatever letter case, gets its parent and properties replaced.
// Property pointers taken for that class earlier, from GetPropInfo or GetPropList, must not be
// used afterwards.
void RegisterPublishedClass(const std::string& name, const std::string& parent, std::vector<TPropInfo> props) {
  for (ClassEntry& c : Classes()) {
    if (SameText(c.name, name)) {
      c.parent = parent;
      c.props = std::move(props);
      return;
    }
  }
  Classes().push_back({name, parent, std::move(props)});
}

bool IsRegisteredClass(std::string_view name) { return FindClass(name) != nullptr; }

// Names are compared before they are looked up, so even an unregistered class inherits from
// itself. The guard ends the climb after 64 steps, so parents that name each other in a circle
// give false instead of an endless loop.
bool InheritsFrom(std::string_view cls, std::string_view ancestor) {
  std::string current(cls);
  for (int guard = 0; guard < 64 && !current.empty(); ++guard) {
    if (SameText(current, ancestor)) return true;
    const ClassEntry* c = FindClass(current);
    if (c == nullptr) return false;
    current = c->parent;
  }
  return false;
}

bool ObjectInheritsFrom(const TPersistent& obj, std::string_view ancestor) {
  return InheritsFrom(obj.ClassName(), ancestor);
}

// The nearest class wins, so a derived class can declare an ancestor's property anew. The pointer
// leads into the class table and isn't the caller's to delete.
const TPropInfo* GetPropInfo(const TPersistent& obj, std::string_view name) {
  std::string current = obj.ClassName();
  for (int guard = 0; guard < 64 && !current.empty(); ++guard) {
    const ClassEntry* c = FindClass(current);
    if (c == nullptr) return nullptr;
    for (const TPropInfo& p : c->props)
      if (SameText(p.Name, name)) return &p;
    current = c->parent;
  }
  return nullptr;
}

// The chain is collected from the object's class upwards and then read backwards. With the classes
// registered below, a "TForm" lists Name, Left, Top, Width, Height, Caption. A property declared
// again in a derived class appears twice, while GetPropInfo finds only the derived one. An
// unregistered parent ends the chain, and what was found so far is still listed.
std::vector<const TPropInfo*> GetPropList(const TPersistent& obj) {
  std::vector<const TPropInfo*> list;
  std::vector<const ClassEntry*> chain;
  std::string current = obj.ClassName();
  for (int guard = 0; guard < 64 && !current.empty(); ++guard) {
    const ClassEntry* c = FindClass(current);
    if (c == nullptr) break;
    chain.push_back(c);
    current = c->parent;
  }
  // Ancestors' properties first, as they were declared.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    for (const TPropInfo& p : (*it)->props) list.push_back(&p);
  return list;
}

const std::vector<std::string>& ColorIdents() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n;
    for (const NamedValue& e : kColors) n.push_back(e.name);
    return n;
  }();
  return names;
}

std::optional<std::string> ColorToIdent(TColor c) { return ToIdent(kColors, c); }
std::optional<TColor> IdentToColor(std::string_view s) { return FromIdent(kColors, s); }
std::optional<std::string> CursorToIdent(int c) { return ToIdent(kCursors, c); }
std::optional<int> IdentToCursor(std::string_view s) { return FromIdent(kCursors, s); }

// ---- components --------------------------------------------------------------

TComponent::TComponent(TComponent* owner) : owner_(owner) {
  // The owner will delete this object in its destructor, so a component with an owner must have
  // been created with new.
  if (owner_) owner_->components_.push_back(this);
}

TComponent::~TComponent() {
  destroying_ = true;
  // Owned components go last to first; each takes itself out of the list.
  while (!components_.empty()) delete components_.back();
  // Leaving the owner's list is also what moves the owner's own loop forward: without it, back()
  // would give the same deleted object again.
  if (owner_) {
    auto& list = owner_->components_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
}

TComponent* TComponent::FindComponent(std::string_view name) const {
  // Components without a name would otherwise match an empty search. Only directly owned
  // components are searched, not those they own in turn.
  if (name.empty()) return nullptr;
  for (TComponent* c : components_)
    if (SameText(c->Name(), name)) return c;
  return nullptr;
}

TControl::~TControl() { SetParent(nullptr); }

// Keeps parent_ and the parent's list in step. The control goes to the end of the new list;
// setting the same parent again leaves its place unchanged.
void TControl::SetParent(TWinControl* p) {
  if (p == parent_) return;
  if (parent_) {
    auto& list = parent_->controls_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
  parent_ = p;
  if (parent_) parent_->controls_.push_back(this);
}

void TControl::SetBounds(int left, int top, int width, int height) {
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
}

// Controls are detached, not deleted. This has to happen here: controls that this object also owns
// are deleted later, in ~TComponent, and with a parent still set they would reach into a list that
// is already gone. SetParent(nullptr) shortens the list, which ends the loop.
TWinControl::~TWinControl() {
  while (!controls_.empty()) controls_.back()->SetParent(nullptr);
}

// Climbs from the control through its parents, so a control contains itself and null gives false.
// The guard bounds the climb should parents form a ring.
bool TWinControl::ContainsControl(const TControl* c) const {
  for (int guard = 0; c != nullptr && guard < 1024; ++guard) {
    if (c == this) return true;
    c = c->Parent();
  }
  return false;
}

// ---- fonts, pictures and graphics --------------------------------------------

int TPersistentFont::Size() const {
  // The sign of Height doesn't matter here. Adding 48, half the divisor, rounds to the nearest: a
  // Height of -13 gives (936 + 48) / 96 = 10.
  const int px = Height < 0 ? -Height : Height;
  return (px * 72 + 48) / 96;
}

// Stores a negative height: 10 gives (960 + 36) / 72 = 13, so -13, which Size reads back as 10.
void TPersistentFont::SetSize(int points) { Height = -((points * 96 + 36) / 72); }

namespace {
const char* const kGraphicClasses[] = {"TBitmap", "TIcon", "TPngImage", "TJPEGImage", "TGIFImage"};
}  // namespace

// Judges by the leading bytes alone, so a result doesn't promise that the rest can be decoded;
// unknown data gives an empty name. The icon's head is passed with its length because it begins
// with zero bytes and would otherwise count as empty text, which matches everything.
std::string GraphicClassOfData(std::string_view b) {
  // substr stops at the end of the data, so data shorter than the head simply compares unequal.
  auto starts = [&](std::string_view head) { return b.substr(0, head.size()) == head; };
  if (starts("BM") && b.size() > 26) return "TBitmap";
  if (starts(std::string_view("\x89PNG\r\n\x1a\n", 8))) return "TPngImage";
  if (starts("\xFF\xD8\xFF")) return "TJPEGImage";
  if (starts("GIF87a") || starts("GIF89a")) return "TGIFImage";
  // An icon file: reserved 0, type 1, at least one image.
  if (starts(std::string_view("\0\0\1\0", 4)) && b.size() > 6 && (b[4] != 0 || b[5] != 0)) return "TIcon";
  return {};
}

bool IsGraphicClass(std::string_view name) {
  for (const char* c : kGraphicClasses)
    if (SameText(c, name)) return true;
  return false;
}

void TPersistentGraphic::SetData(std::string data) {
  data_ = std::move(data);
  if (OnChange) OnChange();
}

void TPersistentPicture::SetGraphic(std::string graphicClass, std::string data) {
  // An empty picture carries no class name, whatever the caller passed.
  if (data.empty()) graphicClass.clear();
  graphicClass_ = std::move(graphicClass);
  data_ = std::move(data);
  // Called after both fields are set, so a handler sees the new class and data together.
  if (OnChange) OnChange();
}

// OnDestroy runs before the base destructors detach the controls and delete the owned components,
// so a handler can still use them.
TCustomForm::~TCustomForm() {
  BeginDestroy();
  if (OnDestroy) OnDestroy(this);
}

namespace {

// The cast is unchecked. It holds because these accessors are registered only under "TFont", so
// the object's class name must tell the truth.
TPersistentFont& FontOf(TPersistent& o) { return static_cast<TPersistentFont&>(o); }
const TPersistentFont& FontOf(const TPersistent& o) { return static_cast<const TPersistentFont&>(o); }

// An integer property of the font: its type name, how it is read and how it
// is set.
TPropInfo FontInteger(const char* name, const char* type, int (*get)(const TPersistentFont&),
                      void (*set)(TPersistentFont&, int)) {
  TPropInfo p;
  p.Name = name;
  p.Type = {TTypeKind::Integer, type, {}, {}};
  // The function pointers are captured by value, so the accessors outlive this call.
  p.GetOrd = [get](const TPersistent& o) -> std::int64_t { return get(FontOf(o)); };
  p.SetOrd = [set](TPersistent& o, std::int64_t v) {
    set(FontOf(o), static_cast<int>(v));
    // Called after the value is stored, and also when it equals the old one.
    FontOf(o).Changed();
  };
  return p;
}

// The published properties of a font, in the order they are stored.
void RegisterFontClass() {
  // The setter keeps the low eight bits instead of refusing larger values: 258 becomes 2.
  TPropInfo charset = FontInteger(
      "Charset", "TFontCharset", [](const TPersistentFont& f) { return f.Charset; },
      [](TPersistentFont& f, int v) { f.Charset = v & 0xFF; });
  TPropInfo color = FontInteger(
      "Color", "TColor", [](const TPersistentFont& f) { return static_cast<int>(f.Color); },
      [](TPersistentFont& f, int v) { f.Color = v; });
  TPropInfo height = FontInteger(
      "Height", "Integer", [](const TPersistentFont& f) { return f.Height; },
      [](TPersistentFont& f, int v) { f.Height = v; });
  TPropInfo name;
  name.Name = "Name";
  name.Type = {TTypeKind::String, "TFontName", {}, {}};
  name.GetStr = [](const TPersistent& o) { return FontOf(o).Name; };
  name.SetStr = [](TPersistent& o, const std::string& v) {
    FontOf(o).Name = v;
    FontOf(o).Changed();
  };
  TPropInfo pitch;
  pitch.Name = "Pitch";
  pitch.Type = {TTypeKind::Enumeration, "TFontPitch", {"fpDefault", "fpVariable", "fpFixed"}, {}};
  pitch.GetOrd = [](const TPersistent& o) -> std::int64_t { return FontOf(o).Pitch; };
  pitch.SetOrd = [](TPersistent& o, std::int64_t v) {
    // A value outside the enumeration leaves the font as it was, without a call to Changed. The
    // test comes before the cast to int, so a large 64-bit value can't be cut down into the valid
    // range.
    if (v < fpDefault || v > fpFixed) return;
    FontOf(o).Pitch = static_cast<int>(v);
    FontOf(o).Changed();
  };
  TPropInfo size = FontInteger(
      "Size", "Integer", [](const TPersistentFont& f) { return f.Size(); },
      [](TPersistentFont& f, int v) { f.SetSize(v); });
  // Size is worked out from Height, which is a property of its own. Setting both from stored
  // values could shift the height by rounding: -14 reads as size 11, and setting 11 gives -15.
  size.Stored = false;
  TPropInfo style;
  style.Name = "Style";
  style.Type = {TTypeKind::Set, "TFontStyles", {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"}, {}};
  style.GetOrd = [](const TPersistent& o) -> std::int64_t { return FontOf(o).Style; };
  style.SetOrd = [](TPersistent& o, std::int64_t v) {
    // Keeps four bits, as many as the type has names; 17 becomes 1.
    FontOf(o).Style = static_cast<unsigned>(v) & 15u;
    FontOf(o).Changed();
  };
  RegisterPublishedClass("TFont", "TPersistent", {charset, color, height, name, pitch, size, style});
}

}  // namespace

void RegisterBasicClasses() {
  // TComponent stands for the whole set, so a repeated call changes nothing and keeps classes that
  // were registered again since.
  if (IsRegisteredClass("TComponent")) return;
  RegisterPublishedClass("TPersistent", "", {});
  TPropInfo name;
  name.Name = "Name";
  name.Type = {TTypeKind::String, "TComponentName", {}, {}};
  name.GetStr = [](const TPersistent& o) { return static_cast<const TComponent&>(o).Name(); };
  name.SetStr = [](TPersistent& o, const std::string& v) { static_cast<TComponent&>(o).SetName(v); };
  RegisterPublishedClass("TComponent", "TPersistent", {name});
  auto bound = [](const char* n, int TControl::*, auto get, auto set) {
    TPropInfo p;
    p.Name = n;
    p.Type = {TTypeKind::Integer, "Integer", {}, {}};
    p.GetOrd = get;
    p.SetOrd = set;
    return p;
  };
  RegisterPublishedClass(
      "TControl", "TComponent",
      {bound("Left", nullptr, [](const TPersistent& o) -> std::int64_t { return static_cast<const TControl&>(o).Left(); },
             [](TPersistent& o, std::int64_t v) {
               auto& c = static_cast<TControl&>(o);
               // SetBounds takes all four values, so each of these setters passes the other three
               // back unchanged.
               c.SetBounds(static_cast<int>(v), c.Top(), c.Width(), c.Height());
             }),
       bound("Top", nullptr, [](const TPersistent& o) -> std::int64_t { return static_cast<const TControl&>(o).Top(); },
             [](TPersistent& o, std::int64_t v) {
               auto& c = static_cast<TControl&>(o);
               c.SetBounds(c.Left(), static_cast<int>(v), c.Width(), c.Height());
             }),
       bound("Width", nullptr, [](const TPersistent& o) -> std::int64_t { return static_cast<const TControl&>(o).Width(); },
             [](TPersistent& o, std::int64_t v) {
               auto& c = static_cast<TControl&>(o);
               c.SetBounds(c.Left(), c.Top(), static_cast<int>(v), c.Height());
             }),
       bound("Height", nullptr, [](const TPersistent& o) -> std::int64_t { return static_cast<const TControl&>(o).Height(); },
             [](TPersistent& o, std::int64_t v) {
               auto& c = static_cast<TControl&>(o);
               c.SetBounds(c.Left(), c.Top(), c.Width(), static_cast<int>(v));
             })});
  RegisterPublishedClass("TWinControl", "TControl", {});
  TPropInfo caption;
  caption.Name = "Caption";
  caption.Type = {TTypeKind::String, "TCaption", {}, {}};
  caption.GetStr = [](const TPersistent& o) { return static_cast<const TCustomForm&>(o).Caption; };
  caption.SetStr = [](TPersistent& o, const std::string& v) { static_cast<TCustomForm&>(o).Caption = v; };
  RegisterPublishedClass("TForm", "TWinControl", {caption});
  // Classes without properties are registered too, because the climb stops at an unknown name:
  // "TStringList" reaches "TPersistent" only through the "TStrings" entry.
  RegisterPublishedClass("TStrings", "TPersistent", {});
  RegisterPublishedClass("TStringList", "TStrings", {});
  RegisterPublishedClass("TListBoxStrings", "TStrings", {});
  RegisterFontClass();
  RegisterPublishedClass("TGraphic", "TPersistent", {});
  // Takes the names from the list IsGraphicClass uses, so both agree on what is a graphic.
  for (const char* c : kGraphicClasses) RegisterPublishedClass(c, "TGraphic", {});
  RegisterPublishedClass("TPicture", "TPersistent", {});
}

}  // namespace qx
