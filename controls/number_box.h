// The question for one number: the program's input box with a typed edit
// for its field, so no road into it (the keys, Control+V, Shift+Insert, the
// field's menu, a middle click, a drop) puts in what the number cannot
// hold, and its OK says why it refuses an answer that reads as no number.
#pragma once

#include <string>

#include "controls/typed_edit_value.h"

namespace qx {

// As InputQuery: Value holds the default as the box opens (a default that
// is no number of the kind leaves the field empty) and, on OK, the number
// as typed without blanks and thousand separators.  False on Cancel.
bool InputNumber(const std::string& caption, const std::string& prompt, std::string& value, TNumberKind kind);

}  // namespace qx
