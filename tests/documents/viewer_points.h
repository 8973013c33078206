// Where a text of a page shows in a viewer's drawing panel, so that tests
// click its links the way a user does.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QPoint>
#include <string>

#include "html/qt/html_qt_canvas.h"
#include "html/qt/page_viewer_widget.h"
#include "html/section_list.h"
#include "platform/ui/canvas.h"

namespace qx::documents::testing {

// A point inside the first character of Text in the viewer's page.
inline QPoint PointOfText(html::TPageViewerWidget* v, const std::string& text) {
  const int index = v->Document->FindText(0, text, true);
  EXPECT_GE(index, 0) << text;
  QImage scratch(8, 8, QImage::Format_RGB32);
  TCanvas canvas(&scratch);
  html::THtmlQtCanvas engine(canvas);
  int x = 0, y = 0;
  EXPECT_TRUE(v->Document->CharIndexToXY(engine, index + 1, x, y)) << text;
  return {x + 3 - v->HScrollPos(), y + 6 - v->Document->YOffset};
}

}  // namespace qx::documents::testing
