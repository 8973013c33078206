/*
 * Gathers received bytes into lines and lets a caller wait for a flag while the message loop keeps
 * running. FireDataAvailable appends what the network delivers to LineBuffer_, looks for LineEnd
 * and fires the base data event while part of a line is unread; the handler's Receive comes back
 * through RecvRaw, which takes bytes from the front of that buffer. LineBufferUsed_ counts the
 * held bytes, LineReadyLength_ those of the current line. Handlers may destroy the socket, end the
 * session or switch the mode, so the event loops check the Alive() token before touching members
 * again.
 */
#include "net/line_mode.h"

#include <sched.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>

namespace qx {

TCustomLineAsyncSocket::TCustomLineAsyncSocket(TDispatcher* dispatcher) : TCustomSocksAsyncSocket(dispatcher) {}

TCustomLineAsyncSocket::~TCustomLineAsyncSocket() = default;

// The size only goes up here; DropLineBuffer gives the memory back. Callers ask for one byte more
// than the data, for the zero byte kept after it.
void TCustomLineAsyncSocket::GrowLineBuffer(int size) {
  if (static_cast<int>(LineBuffer_.size()) < size) LineBuffer_.resize(static_cast<std::size_t>(size), '\0');
}

// Leaves LineBuffer_ empty, which FireDataAvailable tests to learn that a handler it called ended
// the session.
void TCustomLineAsyncSocket::DropLineBuffer() {
  LineBuffer_.clear();
  LineBuffer_.shrink_to_fit();
  LineBufferUsed_ = 0;
  LineReadyLength_ = 0;
}

// The replay goes through a posted message, so a handler that switches the mode gets no nested
// data event from this call.
void TCustomLineAsyncSocket::SetLineMode(bool v) {
  if (v == LineMode_) return;
  LineMode_ = v;
  // Bytes already buffered are offered again under the new mode.
  if (LineBufferUsed_ > 0 || LineReadyLength_ > 0) Dispatcher().PostMessage(WindowHandle(), WM_LINE_RESUME, 0, 0);
}

int TCustomLineAsyncSocket::SendTextLine(const std::string& text) {
  if (text.empty()) return 0;
  AppendToSendBuffer(text.data(), static_cast<int>(text.size()));
  SendString(LineEnd);
  return static_cast<int>(text.size()) + 2;
}

int TCustomLineAsyncSocket::RcvdCount() {
  if (LineMode_) return LineReadyLength_;
  // Buffered bytes are what the next Receive hands out.
  if (LineBufferUsed_ > 0) return LineBufferUsed_;
  return TCustomSocksAsyncSocket::RcvdCount();
}

int TCustomLineAsyncSocket::RecvRaw(void* buffer, int length, int flags) {
  // Buffered bytes come first. FireDataAvailable sets ReadingNetwork_ to get past them to the
  // socket, and a call with flags goes down as well. With "AB\r\nCD" held and 4 ready, a read of 3
  // returns "AB\r", packs the rest to "\nCD" and leaves 3 used and 1 ready.
  if (!ReadingNetwork_ && flags == 0 && length > 0) {
    int avail = LineMode_ ? LineReadyLength_ : LineBufferUsed_;
    if (avail > 0) {
      // The buffer stays packed: what was read leaves its front.
      int n = std::min(length, avail);
      std::memcpy(buffer, LineBuffer_.data(), static_cast<std::size_t>(n));
      std::memmove(LineBuffer_.data(), LineBuffer_.data() + n, static_cast<std::size_t>(LineBufferUsed_ - n));
      LineBufferUsed_ -= n;
      LineBuffer_[static_cast<std::size_t>(LineBufferUsed_)] = '\0';
      if (LineMode_) LineReadyLength_ -= n;
      return n;
    }
  }
  return TCustomSocksAsyncSocket::RecvRaw(buffer, length, flags);
}

void TCustomLineAsyncSocket::FireLineLimitExceeded(int rcvdLength, bool& clearData) {
  if (OnLineLimitExceeded) OnLineLimitExceeded(this, rcvdLength, clearData);
}

// Applies backspace and tab to the count new bytes that lie after the used part, echoing as it
// goes. After an edit, LineBufferUsed_ and count are split at the shortest length the text fell
// to: "abc" held and "\b\bX" received give "aX", with 1 used and a count of 1. The caller's search
// then starts no later than the first changed byte.
void TCustomLineAsyncSocket::EditReceivedLine(int& count) {
  std::weak_ptr<int> alive = Alive();
  const int p = LineBufferUsed_;
  const std::string incoming = LineBuffer_.substr(static_cast<std::size_t>(p), static_cast<std::size_t>(count));
  std::string work = LineBuffer_.substr(0, static_cast<std::size_t>(p));
  std::size_t lowest = static_cast<std::size_t>(p);
  bool edited = false;
  // False once the socket is gone; the edit must then stop without touching members.
  auto echo = [&](const char* bytes, int n) {
    if (LineEcho) Send(bytes, n);
    return !alive.expired();
  };
  for (char c : incoming) {
    if (c == '\b') {
      edited = true;
      // A backspace with nothing held is swallowed without an echo.
      if (!work.empty()) {
        if (!echo("\b \b", 3)) return;
        work.pop_back();
        lowest = std::min(lowest, work.size());
      }
    } else if (c == '\t') {
      edited = true;
      // Fills to the next multiple of 8, counted from the front of the buffer: length 2 gains six
      // spaces, length 8 gains eight.
      do {
        work += ' ';
        if (!echo(" ", 1)) return;
      } while (work.size() % 8 != 0);
    } else {
      if (!echo(&c, 1)) return;
      work += c;
    }
  }
  // Without an edit the buffer already holds these bytes in place.
  if (!edited) return;
  // Tabs can make the text longer than what was received.
  GrowLineBuffer(static_cast<int>(work.size()) + 1);
  std::memcpy(LineBuffer_.data(), work.data(), work.size());
  LineBuffer_[work.size()] = '\0';
  LineBufferUsed_ = static_cast<int>(lowest);
  count = static_cast<int>(work.size() - lowest);
}

// True means the buffer is empty or a handler turned line mode on, and ResumeBuffered then goes
// round again. Each round must shrink the buffer, or the loop would not end; bytes a handler
// leaves stay held.
bool TCustomLineAsyncSocket::OfferBufferedBytes() {
  std::weak_ptr<int> alive = Alive();
  while (!LineMode_ && LineBufferUsed_ > 0) {
    int before = LineBufferUsed_;
    bool handled = TCustomSocksAsyncSocket::FireDataAvailable(0);
    if (alive.expired()) return false;
    if (!handled) {
      // Nobody takes data: it is dropped, as unread network data is.
      LineBufferUsed_ = 0;
      if (!LineBuffer_.empty()) LineBuffer_[0] = '\0';
      return false;
    }
    if (LineBufferUsed_ >= before) return false;  // the handler took nothing
  }
  return true;
}

bool TCustomLineAsyncSocket::FireDataAvailable(std::uint16_t error) {
  // Bytes of the SOCKS exchange are not lines, and an empty LineEnd would match at any position,
  // so both take the plain path.
  if (!LineMode_ || LineEnd.empty() || SocksPhase() != socksData)
    return TCustomSocksAsyncSocket::FireDataAvailable(error);
  std::weak_ptr<int> alive = Alive();
  int count = 0;
  if (SocketHandle() >= 0) {
    int n = TCustomSocksAsyncSocket::RcvdCount();
    if (n < 0) return true;
    // A count of 0 still leads to a read, with room for 255 bytes.
    if (n == 0) n = 255;
    GrowLineBuffer(LineBufferUsed_ + n + 1);
    ReadingNetwork_ = true;
    count = Receive(LineBuffer_.data() + LineBufferUsed_, n);
    ReadingNetwork_ = false;
  }
  if (count < 1) {
    // With nothing new the held bytes are still gone through; ResumeBuffered relies on this.
    if (LineBufferUsed_ == 0) return true;
    count = 0;
  }
  if (count > 0) {
    if (LineEdit) {
      EditReceivedLine(count);
    } else if (LineEcho) {
      Send(LineBuffer_.data() + LineBufferUsed_, count);
    }
    if (alive.expired()) return true;
    if (LineBuffer_.empty()) return true;  // the session ended meanwhile
  }
  // A terminator split across two reads is found.
  const int endLen = static_cast<int>(LineEnd.size());
  // With "\r\n" as LineEnd and "AB\r" held, the search starts at 1, so a "\n" that comes next
  // gives a match at 2.
  int start = std::max(0, LineBufferUsed_ - endLen);
  LineBufferUsed_ += count;
  LineBuffer_[static_cast<std::size_t>(LineBufferUsed_)] = '\0';
  while (LineMode_ && LineBufferUsed_ > 0) {
    std::string_view held(LineBuffer_.data(), static_cast<std::size_t>(LineBufferUsed_));
    auto match = held.find(LineEnd, static_cast<std::size_t>(start));
    if (match == std::string_view::npos) break;
    // The line includes its terminator: "AB\r\nCD" matches at 2 and makes 4 bytes ready.
    LineReadyLength_ = static_cast<int>(match) + endLen;
    LineFoundThisPass_ = true;
    LineReceivedFlag_ = true;
    while (LineMode_ && LineReadyLength_ > 0) {
      int before = LineReadyLength_;
      bool handled = TCustomSocksAsyncSocket::FireDataAvailable(0);
      if (alive.expired()) return true;
      // Once line mode is off, RecvRaw leaves LineReadyLength_ alone, so an unchanged value proves
      // nothing then.
      if (!handled || (LineMode_ && LineReadyLength_ == before)) {
        // Nobody read the line (no handler, or one that left it): it is
        // dropped rather than offered for ever.
        int n = std::min(LineReadyLength_, LineBufferUsed_);
        std::memmove(LineBuffer_.data(), LineBuffer_.data() + n, static_cast<std::size_t>(LineBufferUsed_ - n));
        LineBufferUsed_ -= n;
        LineReadyLength_ = 0;
      }
    }
    // Line mode switched off with part of the line unread: that rest is at
    // the front, followed by the bytes that came after the line, each once.
    LineReadyLength_ = 0;
    if (LineBuffer_.empty()) return true;
    LineBuffer_[static_cast<std::size_t>(LineBufferUsed_)] = '\0';
    if (!LineMode_) {
      OfferBufferedBytes();
      if (alive.expired()) return true;
    }
    // The bytes after the line have moved to the front and have not been searched yet.
    start = 0;
  }
  // The limit applies to what is still held after the lines were handed out. The flag starts true,
  // so without a handler the bytes are discarded; a handler keeps them by setting it false.
  // InLimitEvent_ stops FireSessionClosed from offering them as a last line if the session ends
  // during the event.
  if (LineLimit > 0 && LineBufferUsed_ > LineLimit) {
    ClearDataFlag_ = true;
    InLimitEvent_ = true;
    FireLineLimitExceeded(LineBufferUsed_, ClearDataFlag_);
    if (alive.expired()) return true;
    InLimitEvent_ = false;
    if (ClearDataFlag_) {
      LineReadyLength_ = 0;
      LineBufferUsed_ = 0;
      if (!LineBuffer_.empty()) LineBuffer_[0] = '\0';
      ClearDataFlag_ = false;
    }
  }
  return true;
}

// Replays held bytes under the current mode, and goes on if a handler switches it. In line mode
// the fourth or a later pass that finds no line ends the replay.
void TCustomLineAsyncSocket::ResumeBuffered() {
  std::weak_ptr<int> alive = Alive();
  int passes = 0;
  while (LineBufferUsed_ > 0) {
    LineFoundThisPass_ = false;
    if (LineMode_) {
      FireDataAvailable(0);
    } else if (!OfferBufferedBytes()) {
      return;
    }
    if (alive.expired() || LineBufferUsed_ <= 0) return;
    ++passes;
    // A partial line does not spin.
    if (LineMode_ && passes > 3 && !LineFoundThisPass_) return;
  }
}

void TCustomLineAsyncSocket::WndProc(unsigned msg, std::intptr_t wParam, std::intptr_t lParam) {
  if (msg != WM_LINE_RESUME) {
    TCustomSocksAsyncSocket::WndProc(msg, wParam, lParam);
    return;
  }
  try {
    ResumeBuffered();
  } catch (const std::exception& e) {
    HandleBgException(e);
  }
}

void TCustomLineAsyncSocket::FireSessionClosed(std::uint16_t error) {
  std::weak_ptr<int> alive = Alive();
  if (!LineBuffer_.empty() && LineMode_ && LineBufferUsed_ > 0 && !InLimitEvent_) {
    // The unterminated rest is offered as a last line.
    LineReadyLength_ = LineBufferUsed_;
    while (LineMode_ && LineReadyLength_ > 0) {
      int before = LineReadyLength_;
      bool handled = TCustomSocksAsyncSocket::FireDataAvailable(0);
      if (alive.expired()) return;
      // Without this, a handler that reads nothing would be called for ever.
      if (!handled || LineReadyLength_ == before) break;
    }
  }
  // The base event fires with the buffer already gone, so RcvdCount no longer counts old bytes.
  DropLineBuffer();
  LineReceivedFlag_ = true;
  TCustomSocksAsyncSocket::FireSessionClosed(error);
}

// The flag is cleared before the call, so a procedure that sets it at once makes the wait return 0
// immediately.
int TCustomSyncAsyncSocket::RunAndWait(const std::function<void()>& procedure, bool& doneFlag) {
  doneFlag = false;
  std::weak_ptr<int> alive = Alive();
  if (procedure) procedure();
  if (alive.expired()) return 12001;
  return WaitForFlag(doneFlag);
}

// The flag is tested first, so a result already there counts even when the time is up. A Timeout
// of 0 or less sets no time limit.
int TCustomSyncAsyncSocket::WaitForFlag(bool& doneFlag) {
  // A 64-bit clock: the end never wraps.
  const std::int64_t end = MonotonicMs() + Timeout;
  std::weak_ptr<int> alive = Alive();
  TDispatcher& loop = Dispatcher();
  while (!doneFlag) {
    std::int64_t now = MonotonicMs();
    if (Timeout > 0 && now > end) return 12001;
    if (loop.Terminating() || QuitReceived) return 12001;
    // Pumps what is ready, waiting a little when nothing is.
    int wait = Timeout > 0 ? static_cast<int>(std::clamp<std::int64_t>(end - now, 0, 10)) : 10;
    loop.ProcessMessages(wait);
    // Tested before the loop reads doneFlag again, as the flag may have gone with the socket.
    if (alive.expired()) return 12001;  // the socket went away during the wait
    sched_yield();
  }
  return 0;
}

}  // namespace qx
