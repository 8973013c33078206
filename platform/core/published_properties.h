// Published properties and the component tree, without windows.
//
// A class registers its published properties once (name, type, accessors);
// code that stores or edits properties by name (the property persistence, its
// setup dialog) walks them through this registry. Components have a Name and
// an Owner that frees them; controls add a parent and a rectangle. Fonts,
// pictures and graphics are objects of their own that a component's
// property holds.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/color.h"
#include "platform/core/string_list.h"

namespace qx {

enum class TTypeKind { Integer, Char, Enumeration, Float, String, Set, Class, Method, WString, Variant };

struct TTypeInfo {
  TTypeKind Kind = TTypeKind::Integer;
  std::string Name;                // "Integer", "TColor", "TCursor", "TAlign", ...
  std::vector<std::string> Names;  // enumeration values, or a set's element names
  std::string ClassName;           // for Class: the declared class
};

class TPersistent;

struct TPropInfo {
  std::string Name;
  TTypeInfo Type;
  // Ordinal kinds (integer, character, enumeration, set bits).
  std::function<std::int64_t(const TPersistent&)> GetOrd;
  std::function<void(TPersistent&, std::int64_t)> SetOrd;
  // String kinds.
  std::function<std::string(const TPersistent&)> GetStr;
  std::function<void(TPersistent&, const std::string&)> SetStr;
  // Class kinds; an object-valued property without a setter is changed in place.
  std::function<TPersistent*(const TPersistent&)> GetObj;
  std::function<void(TPersistent&, TPersistent*)> SetObj;
  // False for a property that another one already holds (a font's Size is
  // its Height): an object's stream leaves it out.
  bool Stored = true;
};

class TPersistent {
 public:
  virtual ~TPersistent() = default;
  // The registered class name of this object.
  virtual std::string ClassName() const = 0;
};

// ---- the registry ------------------------------------------------------------

// Registers (or replaces) a class with its parent's name and its own
// published properties; the parent's properties are inherited.
void RegisterPublishedClass(const std::string& name, const std::string& parent, std::vector<TPropInfo> props);
bool IsRegisteredClass(std::string_view name);
// Whether Cls is Ancestor or derives from it (names compared without case).
bool InheritsFrom(std::string_view cls, std::string_view ancestor);
bool ObjectInheritsFrom(const TPersistent& obj, std::string_view ancestor);
// The published property of that name (without case), the class's own first.
const TPropInfo* GetPropInfo(const TPersistent& obj, std::string_view name);
std::vector<const TPropInfo*> GetPropList(const TPersistent& obj);

// Colour and cursor names ("clRed", "crDrag"); ColorIdents lists every colour
// name, the sixteen plain colours first.
const std::vector<std::string>& ColorIdents();
std::optional<std::string> ColorToIdent(TColor c);
std::optional<TColor> IdentToColor(std::string_view s);
std::optional<std::string> CursorToIdent(int c);
std::optional<int> IdentToCursor(std::string_view s);

// ---- components --------------------------------------------------------------

class TComponent : public TPersistent {
 public:
  explicit TComponent(TComponent* owner);
  ~TComponent() override;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  std::string ClassName() const override { return "TComponent"; }
  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  TComponent* Owner() const { return owner_; }
  int ComponentCount() const { return static_cast<int>(components_.size()); }
  TComponent* Components(int i) const { return components_.at(static_cast<std::size_t>(i)); }
  // An owned component by name (without case), or nullptr.
  TComponent* FindComponent(std::string_view name) const;
  bool Destroying() const { return destroying_; }
  // Runs once after the owner has been built and its properties set.
  virtual void Loaded() {}

 protected:
  // Marks the start of destruction; the most derived destructor calls it first.
  void BeginDestroy() { destroying_ = true; }

 private:
  std::string name_;
  TComponent* owner_ = nullptr;
  std::vector<TComponent*> components_;
  bool destroying_ = false;
};

class TWinControl;

class TControl : public TComponent {
 public:
  using TComponent::TComponent;
  ~TControl() override;
  std::string ClassName() const override { return "TControl"; }
  TWinControl* Parent() const { return parent_; }
  virtual void SetParent(TWinControl* p);
  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  virtual void SetBounds(int left, int top, int width, int height);

 private:
  TWinControl* parent_ = nullptr;
  int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
};

class TWinControl : public TControl {
 public:
  using TControl::TControl;
  ~TWinControl() override;
  std::string ClassName() const override { return "TWinControl"; }
  const std::vector<TControl*>& Controls() const { return controls_; }
  // Whether C is this control or lies inside it.
  bool ContainsControl(const TControl* c) const;

 private:
  friend class TControl;
  std::vector<TControl*> controls_;
};

// A form: a windowed control with a caption and a destroy notification that
// runs before its components go.
class TCustomForm : public TWinControl {
 public:
  using TWinControl::TWinControl;
  ~TCustomForm() override;
  std::string ClassName() const override { return "TForm"; }
  std::string Caption;
  std::function<void(TComponent* sender)> OnDestroy;
};

// A string list that can be stored as an object (a list box's lines carry
// the class name "TListBoxStrings").
class TPersistentStrings : public TPersistent {
 public:
  explicit TPersistentStrings(std::string className = "TStringList") : className_(std::move(className)) {}
  std::string ClassName() const override { return className_; }
  TStringList Lines;
  int UpdateCount = 0;  // inside BeginUpdate / EndUpdate

 private:
  std::string className_;
};

// ---- fonts, pictures and graphics --------------------------------------------

enum TFontPitch { fpDefault, fpVariable, fpFixed };

// A font as a property holds it (class "TFont"). Height is in pixels, a
// negative one being the character height; Size is the same in points at the
// screen's 96 pixels per inch. OnChange runs after a published property
// changed.
class TPersistentFont : public TPersistent {
 public:
  std::string ClassName() const override { return "TFont"; }
  std::string Name = "MS Sans Serif";
  int Height = -11;
  unsigned Style = 0;  // bold 1, italic 2, underline 4, strike-out 8
  TColor Color = clWindowText;
  int Charset = 1;  // the default character set
  int Pitch = fpDefault;
  int Size() const;
  void SetSize(int points);
  void Changed() {
    if (OnChange) OnChange();
  }
  std::function<void()> OnChange;
};

// The graphic classes by the first bytes of a picture file: "TBitmap",
// "TIcon", "TPngImage", "TJPEGImage", "TGIFImage"; empty when none reads it.
std::string GraphicClassOfData(std::string_view bytes);
bool IsGraphicClass(std::string_view name);

// A graphic held as the bytes of its picture file (class "TBitmap",
// "TIcon", ... as made); empty when it holds none.
class TPersistentGraphic : public TPersistent {
 public:
  explicit TPersistentGraphic(std::string className = "TBitmap") : className_(std::move(className)) {}
  std::string ClassName() const override { return className_; }
  const std::string& Data() const { return data_; }
  bool Empty() const { return data_.empty(); }
  void SetData(std::string data);
  void Clear() { SetData({}); }
  std::function<void()> OnChange;

 private:
  std::string className_;
  std::string data_;
};

// A picture (class "TPicture"): the graphic it holds, as the bytes of its
// picture file and the class that reads them; empty when it holds none.
class TPersistentPicture : public TPersistent {
 public:
  std::string ClassName() const override { return "TPicture"; }
  const std::string& GraphicClass() const { return graphicClass_; }
  const std::string& Data() const { return data_; }
  bool Empty() const { return data_.empty(); }
  // A graphic class and its file's bytes; empty bytes clear the picture.
  void SetGraphic(std::string graphicClass, std::string data);
  void Clear() { SetGraphic({}, {}); }
  std::function<void()> OnChange;

 private:
  std::string graphicClass_;
  std::string data_;
};

// Registers the classes above, fonts, pictures and graphics; safe to call
// again.
void RegisterBasicClasses();

}  // namespace qx
