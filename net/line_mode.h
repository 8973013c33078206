// Line mode and the synchronous wait on top of the SOCKS layer, and
// TAsyncSocket, the socket the program uses. In line mode received bytes are
// gathered and OnDataAvailable fires once per complete line (ended by
// LineEnd), with RcvdCount telling the line's length and Receive handing it
// out; received bytes can be echoed and edited (backspace, tab) as a terminal
// would. The wait pumps the loop until a flag is set or a time-out passes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "net/socks_client.h"

namespace qx {

// Message that replays buffered bytes after a change of mode.
constexpr unsigned WM_LINE_RESUME = 0x414;

class TCustomLineAsyncSocket : public TCustomSocksAsyncSocket {
 public:
  using TLineLimitEvent = std::function<void(TCustomAsyncSocket* sender, int rcvdLength, bool& clearData)>;

  explicit TCustomLineAsyncSocket(TDispatcher* dispatcher = nullptr);
  ~TCustomLineAsyncSocket() override;

  std::string LineEnd = "\r\n";
  bool LineMode() const { return LineMode_; }
  virtual void SetLineMode(bool v);
  int LineLimit = 65536;
  bool LineEcho = false;
  bool LineEdit = false;
  TLineLimitEvent OnLineLimitExceeded;
  // Bytes held, and the length of the complete line at their front that has
  // not been read yet (tests).
  int LineBufferUsed() const { return LineBufferUsed_; }
  int LineReadyLength() const { return LineReadyLength_; }

  // Queues the text and LineEnd; returns the text's length plus 2 (nothing
  // is sent for an empty text, which returns 0).
  virtual int SendTextLine(const std::string& text);
  int RcvdCount() override;
  void WndProc(unsigned msg, std::intptr_t wParam, std::intptr_t lParam) override;

 protected:
  virtual void FireLineLimitExceeded(int rcvdLength, bool& clearData);
  virtual void EditReceivedLine(int& count);
  int RecvRaw(void* buffer, int length, int flags) override;
  bool FireDataAvailable(std::uint16_t error) override;
  void FireSessionClosed(std::uint16_t error) override;

 private:
  void ResumeBuffered();
  void GrowLineBuffer(int size);
  // Offers the buffered bytes to the plain data event while line mode is
  // off; false when nobody took any.
  bool OfferBufferedBytes();
  void DropLineBuffer();

  std::string LineBuffer_;  // size() is the allocated size; a zero byte follows the used part
  int LineBufferUsed_ = 0;
  bool LineMode_ = false;
  int LineReadyLength_ = 0;
  bool LineReceivedFlag_ = false;
  bool LineFoundThisPass_ = false;
  bool ClearDataFlag_ = false;
  bool InLimitEvent_ = false;
  bool ReadingNetwork_ = false;
};

class TCustomSyncAsyncSocket : public TCustomLineAsyncSocket {
 public:
  using TCustomLineAsyncSocket::TCustomLineAsyncSocket;

  // Milliseconds; 0 waits without limit.
  int Timeout = 0;

  // Clears the flag, calls the procedure, then waits for the flag: 0 once it
  // is set, 12001 on time-out or when the program is closing.
  virtual int RunAndWait(const std::function<void()>& procedure, bool& doneFlag);
  virtual int WaitForFlag(bool& doneFlag);
};

class TAsyncSocket : public TCustomSyncAsyncSocket {
 public:
  using TCustomSyncAsyncSocket::TCustomSyncAsyncSocket;
};

}  // namespace qx
