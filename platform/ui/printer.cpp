/*
 * Hands the setup dialog the same static printer that Printer() returns, so both share one object.
 */
#include "platform/ui/printer.h"

#include <QPrinter>

#include "platform/ui/message_boxes.h"

namespace qx {

QPrinter& Printer() {
  static QPrinter printer(QPrinter::HighResolution);
  return printer;
}

bool ChoosePrinter(const std::string& documentName) { return Interaction().PrintSetup(Printer(), documentName); }

}  // namespace qx
