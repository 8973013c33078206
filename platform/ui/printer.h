#pragma once
// The printer the user selected for the program: one process-wide printer
// object that print jobs draw through (a real printer, or a PDF file when its
// output file is set), and the printer error.

#include <stdexcept>

class QPrinter;

namespace qx {

class EPrinter : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Created on first use; lives until the program ends.
QPrinter& Printer();

}  // namespace qx
