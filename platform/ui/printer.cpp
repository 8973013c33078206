#include "platform/ui/printer.h"

#include <QPrinter>

namespace qx {

QPrinter& Printer() {
  static QPrinter printer(QPrinter::HighResolution);
  return printer;
}

}  // namespace qx
