// An ordered list of strings, each with an optional object pointer, in the
// manner of the old class library's string list. Comparisons ignore ASCII
// case unless CaseSensitive is set. Objects are not owned.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace qx {

class EStringListError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class Duplicates { Ignore, Accept, Error };

class TStringList {
 public:
  TStringList() = default;

  int Count() const { return static_cast<int>(items_.size()); }
  bool Empty() const { return items_.empty(); }

  // Element access; an index outside 0..Count-1 raises EStringListError
  // "List index out of bounds (<i>)".
  const std::string& Strings(int index) const;
  const std::string& operator[](int index) const { return Strings(index); }
  void SetString(int index, std::string_view s);  // not allowed while Sorted
  void* Objects(int index) const;
  template <class T>
  T* ObjectAs(int index) const { return static_cast<T*>(Objects(index)); }
  void SetObject(int index, void* object);

  // Adds at the end (or at the sorted place while Sorted, where Duplicates
  // decides about an equal string); returns the index of the string.
  int Add(std::string_view s);
  int AddObject(std::string_view s, void* object);
  void AddStrings(const TStringList& other);
  // Inserts before Index (0..Count); not allowed while Sorted.
  void Insert(int index, std::string_view s);
  void InsertObject(int index, std::string_view s, void* object);
  void Delete(int index);
  void Clear();
  void Exchange(int i, int j);
  void Move(int from, int to);  // not allowed while Sorted
  void Assign(const TStringList& other);  // strings and objects; keeps Sorted/Duplicates/CaseSensitive

  int IndexOf(std::string_view s) const;  // -1 when absent
  int IndexOfObject(const void* object) const;
  // Binary search of a Sorted list: true and the index when found, otherwise
  // false and the index where S would go.
  bool Find(std::string_view s, int& index) const;

  // "name=value" lines.
  std::string Names(int index) const;  // text before the first '=' ("" without '=')
  std::string ValueFromIndex(int index) const;
  int IndexOfName(std::string_view name) const;
  std::string Values(std::string_view name) const;  // "" when absent
  // Replaces the value of the first line with that name or adds a line; an
  // empty Value deletes the line.
  void SetValue(std::string_view name, std::string_view value);

  bool Sorted() const { return sorted_; }
  void SetSorted(bool sorted);  // sorting on when it was off sorts at once
  Duplicates DuplicatesMode() const { return duplicates_; }
  void SetDuplicates(Duplicates d) { duplicates_ = d; }
  bool CaseSensitive() const { return caseSensitive_; }
  void SetCaseSensitive(bool on);
  void Sort();
  // Sorts with a comparison of two indexes (<0, 0, >0); the list stays unsorted in mode.
  void CustomSort(const std::function<int(const TStringList&, int, int)>& compare);

  // Every line followed by CR LF.
  std::string Text() const;
  // Replaces the lines by those of S; a line ends at CR LF, LF or CR, and a
  // final line end does not add an empty line.
  void SetText(std::string_view s);
  void LoadFromFile(const std::string& fileName);  // raises EFOpenError / EReadError
  void SaveToFile(const std::string& fileName) const;  // raises EFCreateError / EWriteError

  std::vector<std::string> Lines() const;

 private:
  struct Item {
    std::string s;
    void* object = nullptr;
  };
  int Compare(std::string_view a, std::string_view b) const;
  void CheckIndex(int index) const;
  void SortItems();

  std::vector<Item> items_;
  bool sorted_ = false;
  bool caseSensitive_ = false;
  Duplicates duplicates_ = Duplicates::Ignore;
};

}  // namespace qx
