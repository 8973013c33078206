#pragma once
// The component class registry: a unit registers its component classes by
// name at start-up, and a component is then made from its class name alone
// (as a stored form names the classes of its controls).

#include <QWidget>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qx {

using TComponentFactory = std::function<QWidget*(QWidget* parent)>;

// Registers (or replaces) the class under its name; names compare without case.
void RegisterClass(const std::string& className, TComponentFactory factory);
void UnRegisterClass(std::string_view className);
bool IsClassRegistered(std::string_view className);
// A new component of the named class on the parent; nullptr for a class
// nobody registered.
QWidget* CreateComponent(std::string_view className, QWidget* parent);
std::vector<std::string> RegisteredClassNames();

}  // namespace qx
