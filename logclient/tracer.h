// The diagnostic logging client.
//
// A logging object (`TTracer`) turns names, values, lists and markers into
// message texts and hands each message, as one packet (TracerPacket.h), to the
// external receiver (TracerLink.h). The application logs through the one
// global object `GlobalTracer`:
//
//   GlobalTracer->SendMsg("Load Model");
//   GlobalTracer->SendInteger("RTG Timer2", startMode);
//
// A logging object that cannot reach a receiver, and cannot start one,
// disables itself without a word; a receiver that does not answer within
// kTracerWaitMs counts as one that answered 0.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "logclient/tracer_link.h"
#include "platform/core/format.h"
#include "platform/core/string_list.h"

namespace qx {

// ---- message types -------------------------------------------------------------

using TTracerMessageType = std::int32_t;

inline constexpr TTracerMessageType cmtMessage = 0;
inline constexpr TTracerMessageType cmtError = 2;
inline constexpr TTracerMessageType cmtObject = 4;
inline constexpr TTracerMessageType cmtStringList = 6;
inline constexpr TTracerMessageType cmtEnterMethod = 9;
inline constexpr TTracerMessageType cmtExitMethod = 10;
inline constexpr TTracerMessageType cmtSeparator = 13;
inline constexpr TTracerMessageType cmtCheckpoint = 14;
inline constexpr TTracerMessageType cmtMemoryStatus = 20;
inline constexpr TTracerMessageType cmtUserAction = 27;
inline constexpr TTracerMessageType cmtMilestone = 29;
inline constexpr TTracerMessageType cmtConnect = 41;
inline constexpr TTracerMessageType cmtDisconnect = 42;

// Codes 40 to 99 are control messages of the connection; they are never
// offered to an OnSendMsg handler.
constexpr bool IsTracerControlMessage(TTracerMessageType t) { return t >= 40 && t <= 99; }

// A colour as the packet carries it. System colours travel in their
// system-colour form (0xFF000000 + the system colour index), not as RGB.
using TTracerColor = std::int32_t;
inline constexpr TTracerColor TracerColorWindow = static_cast<TTracerColor>(0xFF000005u);

// ---- the record an OnSendMsg handler sees ------------------------------------------

struct TTracerTimeStamp {
  std::int32_t Time = 0;  // ms since local midnight
  std::int32_t Date = 0;  // day number, 1 January 0001 = 1
};

struct TTracerMsgData {
  TTracerMessageType MsgType = 0;
  std::string Msg;
  // The details as a list of lines; absent when the message has no details.
  std::optional<TStringList> Details;
  std::uint32_t ProcessId = 0;
  std::uint32_t ThreadId = 0;
  std::string ComputerName;  // at most 15 characters
  std::string AppName;       // at most 40
  std::string TypeName;      // at most 40
  std::string Category;      // at most 40
  TTracerColor CategoryColor = TracerColorWindow;
  TTracerTimeStamp TimeStamp;
};

class TTracer;

// A handler that sets Handled (it starts true) takes the message over: it is
// then not sent. Changes to the record are not used.
using TTracerSendMsgEvent = std::function<void(TTracer* sender, TTracerMsgData& msgData, bool& handled)>;

struct TracerRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
};

// ---- the logging object -------------------------------------------------------------

class TTracer {
 public:
  TTracer();
  virtual ~TTracer();
  TTracer(const TTracer&) = delete;
  TTracer& operator=(const TTracer&) = delete;

  // Settings. Every send operation does nothing while Enabled is false; the
  // transport clears it when no receiver can be reached, and only writing it
  // sets it again.
  bool Enabled = true;
  std::string DateTimeFormat;  // kept, not used
  std::string Category;        // travels with every packet (first 40 characters)
  TTracerColor CategoryColor = TracerColorWindow;
  std::int32_t TimeZoneBias = 0;  // minutes; read from the system at creation
  int HexViewWidth = 8;           // kept, not used
  std::string HexNumPrefix = "$";  // kept, not used
  char QuoteChar = '\'';          // put around the value by SendString
  TTracerSendMsgEvent OnSendMsg;

  // Text of every connect message; empty means the manager's default
  // destination ("Viewer").
  const std::string& DestinationDetails() const { return destinationDetails_; }
  // A text that differs (case ignored) disconnects, stores the text and
  // connects again, whether or not the object is enabled.
  virtual void SetDestinationDetails(const std::string& value);

  // Connection state.
  const std::string& ConnectionId() const { return connectionId_; }
  bool Connecting() const { return connecting_; }
  bool Connected() const { return connected_; }
  TracerWindow DispatcherWindow() const { return dispatcherWindow_; }

  // ---- send operations ----
  void SendMsg(std::string_view msg);
  void SendMsgOfType(TTracerMessageType msgType, std::string_view msg);
  void SendError(std::string_view msg);
  void SendFmtMsgOfType(TTracerMessageType msgType, std::string_view fmt, const std::vector<FormatArg>& args);
  void SendFmtError(std::string_view fmt, const std::vector<FormatArg>& args);
  // Describes the exception being handled (call it from a catch block); does
  // nothing when no exception is being handled.
  void SendCurrentException();
  void SendBoolean(std::string_view name, bool value);
  void SendBooleanOfType(TTracerMessageType msgType, std::string_view name, bool value);
  void SendFloat(std::string_view name, double value);
  void SendFloatOfType(TTracerMessageType msgType, std::string_view name, double value);
  void SendInteger(std::string_view name, std::int32_t value);
  void SendIntegerOfType(TTracerMessageType msgType, std::string_view name, std::int32_t value);
  void SendInt64(std::string_view name, std::int64_t value);
  void SendInt64OfType(TTracerMessageType msgType, std::string_view name, std::int64_t value);
  void SendRect(std::string_view name, const TracerRect& rect);
  void SendRectOfType(TTracerMessageType msgType, std::string_view name, const TracerRect& rect);
  // Any rectangle with Left, Top, Right and Bottom members.
  template <class R>
  void SendRect(std::string_view name, const R& r) {
    SendRect(name, TracerRect{r.Left, r.Top, r.Right, r.Bottom});
  }
  void SendString(std::string_view name, std::string_view value);
  void SendStringOfType(TTracerMessageType msgType, std::string_view name, std::string_view value);
  // The lines travel as the details, each followed by CR LF; ClassName is
  // the list's class name, the packet's type name.
  void SendStringList(std::string_view name, const std::vector<std::string>& list,
                      std::string_view className = "TStringList");
  void SendStringList(std::string_view name, const TStringList& list);
  void SendSeparator();
  void SendCheckpoint(std::string_view name, int n);
  void SendCheckpointText(std::string_view name, std::string_view text);
  void SendMemoryStatus();

  // Objects carry no published-property information in this program, so
  // this reports "<Name>: Object has no RTTI", or the nil-object error.
  virtual void SendObject(std::string_view name, const void* object);
  virtual void EnterMethod(std::string_view name);
  // "<class name>.<Name>"; a null type is the plain form.
  virtual void EnterMethod(const std::type_info* type, std::string_view name);
  virtual void EnterMethod(std::string_view name, std::string_view fmt, const std::vector<FormatArg>& args);
  virtual void ExitMethod(std::string_view name);
  virtual void ExitMethod(const std::type_info* type, std::string_view name);
  virtual void ExitMethod(std::string_view name, std::string_view fmt, const std::vector<FormatArg>& args);
  template <class T>
  void EnterMethod(const T* object, std::string_view name) {
    EnterMethod(object ? &typeid(*object) : nullptr, name);
  }
  template <class T>
  void ExitMethod(const T* object, std::string_view name) {
    ExitMethod(object ? &typeid(*object) : nullptr, name);
  }

  // ---- transport ----
  virtual TTracerTimeStamp GetTimeStamp();
  virtual std::uint32_t GetProcessId();
  virtual std::uint32_t GetThreadId();
  // The host name, cut to 15 characters; empty when it cannot be read.
  virtual std::string GetComputerName();
  // The program's file name without folder and extension, first 40 characters.
  virtual std::string GetAppName();
  // Looks up (and when StartAllowed, starts) the receiver for the next
  // packet and announces the connection to it when needed.
  virtual void PrepareDispatcher(bool startAllowed);
  virtual void CheckConnection(TracerWindow window);
  virtual void Connect();
  virtual void SendConnect();
  virtual void Disconnect();
  // Name of the registry stand-in value that holds the receiver program.
  virtual std::string GetDispatcherPathValue();
  // Program started when the registry stand-in names none.
  virtual std::string GetDispatcherFileName();
  // The receiver program from the registry stand-in; empty when unset.
  virtual std::string ReadDispatcherPath();
  virtual void StartDispatcher(const std::string& path, TracerWindow& window);
  // The receiver of a program just started (bounded wait); 0 when none.
  virtual TracerWindow WaitForDispatcher(int pid);
  virtual TracerWindow FindDispatcherWindow(bool startAllowed);
  virtual std::int32_t TransmitPacket(TTracerMessageType msgType, std::uint32_t size, const std::uint8_t* packet);
  // Builds the packet and hands it over; the receiver's reply, or 0.
  virtual std::int32_t SendPacket(TTracerMessageType msgType, std::string_view text, std::string_view typeName,
                                  std::string_view details);

 protected:
  bool OfferMessage(TTracerMessageType msgType, std::string_view text, std::string_view typeName,
                    std::string_view details, const TTracerTimeStamp& timeStamp, bool& handled);
  static std::string NewConnectionId();
  void OpenConnection();
  void CacheComputerName();
  void CacheAppName();
  std::string Destination() const;

 private:
  std::string connectionId_;
  bool connecting_ = false;
  bool connected_ = false;
  std::string computerName_;
  std::string appName_;
  std::string destinationDetails_;
  TracerWindow dispatcherWindow_ = 0;
  TracerLink link_;
};

// A logging object of a window (the main window keeps one for the solve path).
class TTracerObject : public TTracer {};

// Edits the settings of GlobalTracer: every read comes from it and every
// write goes to it (the destination through SetDestinationDetails).
class TTracerGlobalObject {
 public:
  TTracerGlobalObject() = default;
  virtual ~TTracerGlobalObject();
  TTracerGlobalObject(const TTracerGlobalObject&) = delete;
  TTracerGlobalObject& operator=(const TTracerGlobalObject&) = delete;

  virtual std::string GetDestinationDetails() const;
  virtual void SetDestinationDetails(const std::string& value);
  virtual bool GetEnabled() const;
  virtual void SetEnabled(bool value);
  virtual std::string GetCategory() const;
  virtual void SetCategory(const std::string& value);
  virtual TTracerColor GetCategoryColor() const;
  virtual void SetCategoryColor(TTracerColor value);
  virtual std::string GetDateTimeFormat() const;
  virtual void SetDateTimeFormat(const std::string& value);
  virtual std::string GetHexNumPrefix() const;
  virtual void SetHexNumPrefix(const std::string& value);
  virtual int GetHexViewWidth() const;
  virtual void SetHexViewWidth(int value);
  virtual char GetQuoteChar() const;
  virtual void SetQuoteChar(char value);
  // Installs a forwarder to this handler as GlobalTracer's handler, or
  // clears GlobalTracer's handler when the new one is empty.
  virtual void SetOnSendMsg(TTracerSendMsgEvent handler);
  const TTracerSendMsgEvent& GetOnSendMsg() const { return onSendMsg_; }

 private:
  void ForwardSendMsg(TTracer* sender, TTracerMsgData& msgData, bool& handled);
  TTracerSendMsgEvent onSendMsg_;
};

// ---- the manager of all logging objects ------------------------------------------------

class TTracerObjectManager {
 public:
  TTracerObjectManager();
  virtual ~TTracerObjectManager();
  TTracerObjectManager(const TTracerObjectManager&) = delete;
  TTracerObjectManager& operator=(const TTracerObjectManager&) = delete;

  virtual int ObjectCount() const;
  virtual void SetDefaultDestination(const std::string& value);
  std::string DefaultDestination() const;
  std::uint8_t AssertionMode = 0;

  void RegisterObject(TTracer* tracer);
  void UnregisterObject(TTracer* tracer);

 private:
  mutable std::mutex lock_;
  std::vector<TTracer*> objects_;
  std::string defaultDestination_ = "Viewer";
};

// ---- module globals ------------------------------------------------------------------------

// Created on first use, the manager first; destroyed at exit in the reverse
// order (the global object disconnects as it goes).
TTracerObjectManager& TracerObjectManagerInstance();
TTracer& GlobalTracerInstance();
// Replaces the global object by a fresh one (unconnected, enabled, default
// settings); for tests that need a known state.
void ResetGlobalTracer();

struct TGlobalTracerRef {
  TTracer* operator->() const { return &GlobalTracerInstance(); }
  TTracer& operator*() const { return GlobalTracerInstance(); }
};
struct TTracerObjectManagerRef {
  TTracerObjectManager* operator->() const { return &TracerObjectManagerInstance(); }
  TTracerObjectManager& operator*() const { return TracerObjectManagerInstance(); }
};
inline constexpr TGlobalTracerRef GlobalTracer{};
inline constexpr TTracerObjectManagerRef TracerObjectManager{};

// ---- assertions ----------------------------------------------------------------------------

class EAssertionFailed : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Raises EAssertionFailed "<message> (<file>, line <n>)"; an empty message
// reads "Assertion failed".
[[noreturn]] void AssertionHandler(std::string_view message, std::string_view fileName, int lineNumber);

#define QX_ASSERT(condition, message) \
  ((condition) ? static_cast<void>(0) : ::qx::AssertionHandler((message), __FILE__, __LINE__))

}  // namespace qx
