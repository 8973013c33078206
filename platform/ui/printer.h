#pragma once
// The printer the user selected for the program: one process-wide printer
// object that print jobs draw through (a real printer, or a PDF file when its
// output file is set), the print dialog that selects it, and the printer
// error.

#include <stdexcept>
#include <string>

class QPrinter;

namespace qx {

class EPrinter : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Created on first use; lives until the program ends.
QPrinter& Printer();

// The print dialog for a document (its name names a PDF file); true when the
// user chose to print on Printer().
bool ChoosePrinter(const std::string& documentName);

}  // namespace qx
