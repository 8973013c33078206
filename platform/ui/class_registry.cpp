/*
 * Keeps one process-wide table of component factories and makes widgets from it by name. The
 * functions reach the table through Registry() and key it by the upper-cased name, so lookups
 * ignore case while the name as registered is kept for listing.
 */
#include "platform/ui/class_registry.h"

#include <map>

#include "platform/core/text.h"

namespace qx {

namespace {

struct RegisteredClass {
  std::string Name;  // as registered
  TComponentFactory Factory;
};

std::map<std::string, RegisteredClass, std::less<>>& Registry() {
  // Built at the first call, so static initialisers in other units can register classes whatever
  // order they run in.
  static std::map<std::string, RegisteredClass, std::less<>> classes;
  return classes;
}

}  // namespace

void RegisterClass(const std::string& className, TComponentFactory factory) {
  Registry()[UpperCase(className)] = RegisteredClass{className, std::move(factory)};
}

void UnRegisterClass(std::string_view className) { Registry().erase(UpperCase(std::string(className))); }

bool IsClassRegistered(std::string_view className) {
  return Registry().find(UpperCase(std::string(className))) != Registry().end();
}

QWidget* CreateComponent(std::string_view className, QWidget* parent) {
  const auto it = Registry().find(UpperCase(std::string(className)));
  // An empty factory counts as unregistered, since calling an empty std::function throws.
  if (it == Registry().end() || !it->second.Factory) return nullptr;
  return it->second.Factory(parent);
}

std::vector<std::string> RegisteredClassNames() {
  std::vector<std::string> names;
  // The order is that of the upper-cased keys, not of registration.
  for (const auto& [key, e] : Registry()) names.push_back(e.Name);
  return names;
}

}  // namespace qx
