/*
 * Builds a page of HTML links in memory, then writes it out in one go. CommandsPageLines starts
 * from a fixed head and command list and adds a section for each row of its table, taking the
 * objects from the engine's registry by type. Each object name is escaped twice, by LinkOf for the
 * address and by TextOf for the words shown. WriteCommandsPage turns the lines into bytes for the
 * file.
 */
#include "shell/dialogs/commands_page.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/basic_object.h"
#include "platform/core/streams.h"
#include "platform/core/text.h"

namespace qx::shell {

namespace OT = qx::engine::ObjectType;

namespace {

std::string TextOf(const std::string& name) { return HtmlText(name); }

// Escapes five characters as percent codes and passes the rest through, spaces included. "A&B"
// becomes "A%26B". The percent sign is among the five so that a name holding "%20" goes out as
// "%2520" and does not read back as a space.
std::string LinkOf(const std::string& name) {
  std::string out;
  for (char c : name) {
    if (c == '&' || c == '<' || c == '>' || c == '"' || c == '%') {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(c));
      out += hex;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

std::vector<std::string> CommandsPageLines() {
  std::vector<std::string> l = {
      "<html>",
      "<head>",
      "<title>HTML Commands</title>",
      "</head>",
      "<body bgcolor=\"#000000\" text=\"#FFFFFF\" link=\"#FFFF00\" vlink=\"#00FF00\">",
      "<h2 align=\"center\">HTML Commands</h2>",
      "<p>&nbsp;</p>",
      "<h4>Commands</h4>",
      "<a HREF=\"cmd:clear screen\">clear screen</a><br>",
      "<a HREF=\"cmd:up arrow\">up arrow</a><br>",
      "<a HREF=\"cmd:down arrow\">down arrow</a><br>",
      "<a HREF=\"cmd:solve\">solve</a><br>",
      "<a HREF=\"cmd:big dots\">big dots</a><br>",
      "<a HREF=\"cmd:reset data\">reset data</a><br>",
      "<a HREF=\"cmd:exit\">exit</a><br>",
      "<a HREF=\"date:up\">date increase</a>",
      "<a HREF=\"date:down\">date decrease</a>",
      "<a HREF=\"ws:Maximize\">maximize size</a><br>",
      "<a HREF=\"ws:Normal\">normal size</a><br>",
      "<a HREF=\"ADD:\">discussion group (incomplete)</a><br>",
      "<a HREF=\"REF:\">reference (incomplete)</a><br>",
  };
  struct Section {
    const char* heading;
    std::int32_t type;
    const char* prefix;
  };
  // The rows give the order of the sections. The last five share the "view:" prefix, so such a
  // link does not tell which kind of view it names. Each prefix leaves the HREF quote open; the
  // loop below closes it after the name.
  static constexpr Section kSections[] = {
      {"<h4>Projects</h4>", OT::Project, "<a HREF=\"proj:"},
      {"<h4>Experiments</h4>", OT::Experiment, "<a HREF=\"exp:"},
      {"<h4>Models</h4>", OT::Model, "<a HREF=\"mdl:"},
      {"<h4>Variables</h4>", OT::Variable, "<a HREF=\"var:"},
      {"<h4>Time Views</h4>", OT::TimeView, "<a HREF=\"view:"},
      {"<h4>XY Views</h4>", OT::XYView, "<a HREF=\"view:"},
      {"<h4>Spreadsheets</h4>", OT::Spreadsheet, "<a HREF=\"view:"},
      {"<h4>Documents</h4>", OT::Document, "<a HREF=\"view:"},
      {"<h4>Multi-View Screens</h4>", OT::Screen, "<a HREF=\"view:"},
  };
  for (const Section& s : kSections) {
    // A type without objects still gets its heading.
    l.push_back("<p>&nbsp;</p>");
    l.push_back(s.heading);
    for (const engine::BasicObject* o : engine::ObjectsOfType(s.type))
      l.push_back(s.prefix + LinkOf(o->ShortName) + "\">" + TextOf(o->ShortName) + "</a><br>");
  }
  l.push_back("<p>&nbsp;</p>");
  l.push_back("</body>");
  l.push_back("</html>");
  return l;
}

void WriteCommandsPage(const std::string& path) {
  TMemoryStream m;
  LineWriter w(m);
  for (const std::string& line : CommandsPageLines()) w.WriteLine(line);
  // A failed write (a full disk) leaves the previous page in place.
  WriteFileBytes(path, m.Bytes());
}

}  // namespace qx::shell
