// What the program accepts from outside (the network, archives, model and
// page files) before it refuses: one set of limits for every reader.
#pragma once

#include <cstdint>

namespace qx {

// The largest document body the program takes: a web answer or an archive member.
inline constexpr std::int64_t kMaxDocumentBytes = std::int64_t{64} << 20;
// What a document read now may bring at most: kMaxDocumentBytes, or less
// while a page pulls in what it links (a style sheet, a frame's page) within
// what its memory ceiling still allows. One setting per thread: documents are
// read on the thread that asks for them.
inline std::int64_t& DocumentRoomSetting() {
  thread_local std::int64_t room = kMaxDocumentBytes;
  return room;
}
inline std::int64_t DocumentRoom() { return DocumentRoomSetting(); }
// How many documents were refused whole on this thread because they went
// past a lowered room (a web answer is refused, not cut: what came is then
// the refusal, not the document).
inline int& DocumentRoomRefusals() {
  thread_local int refusals = 0;
  return refusals;
}
// A reader that refused a document for the lowered room says so.
inline void NoteDocumentRoomRefusal() { ++DocumentRoomRefusals(); }
// Lowers the room for the lifetime of this object (never raises it).
class ScopedDocumentRoom {
 public:
  explicit ScopedDocumentRoom(std::int64_t room) : previous_(DocumentRoomSetting()), refusals_(DocumentRoomRefusals()) {
    if (room < previous_) DocumentRoomSetting() = room < 0 ? 0 : room;
  }
  ~ScopedDocumentRoom() { DocumentRoomSetting() = previous_; }
  ScopedDocumentRoom(const ScopedDocumentRoom&) = delete;
  ScopedDocumentRoom& operator=(const ScopedDocumentRoom&) = delete;
  // A document read meanwhile was refused for going past the room.
  bool Refused() const { return DocumentRoomRefusals() != refusals_; }

 private:
  std::int64_t previous_;
  int refusals_;
};
// The header block of one answer: lines and bytes.
inline constexpr int kMaxHeaderLines = 1000;
inline constexpr std::int64_t kMaxHeaderBytes = std::int64_t{1} << 20;
// A network request gives up after this many seconds without a byte (the
// default of the setting).
inline constexpr int kDefaultNetworkIdleSeconds = 60;
// An answer's header block must be complete this many seconds after its
// request went out, however slowly it trickles in (the default of the setting).
inline constexpr int kDefaultHeaderDeadlineSeconds = 60;

// What one page may hold before it is cut, so that no page takes the program
// past about a gigabyte: the elements it opens, its sections (paragraphs,
// lines, blocks, rules, table rows and cells), the objects that hold a
// picture or a window (pictures, panels, form controls), and the pixels of
// the pictures its window holds at once (decoded, after pictures drawn much
// smaller than their size were reduced to the size they are drawn at).
inline constexpr std::int64_t kMaxPageElements = 1'000'000;
inline constexpr std::int64_t kMaxPageSections = 500'000;
inline constexpr std::int64_t kMaxPageObjects = 10'000;
inline constexpr std::int64_t kMaxPagePicturePixels = std::int64_t{64} << 20;
// The memory ceiling that decides above those counts: what one page's
// structures may take as they are made (elements, attributes, text,
// sections, the cells a table fills its spans with), and what one window
// may take with all its frames (their pages and the pictures it holds). A
// window holds at most so many frames in all its nested frame sets.
inline constexpr std::int64_t kMaxPageBytes = std::int64_t{384} << 20;
inline constexpr std::int64_t kMaxWindowBytes = std::int64_t{512} << 20;
inline constexpr std::int64_t kMaxWindowFrames = 100;
// The paragraphs and the runs of formatted text a rich-text document may
// bring into a window.
inline constexpr std::int64_t kMaxRichTextParagraphs = 100'000;
inline constexpr std::int64_t kMaxRichTextRuns = 1'000'000;

}  // namespace qx
