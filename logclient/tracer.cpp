/*
 * Turns send calls into typed packets and delivers them to a handler in the program or to an
 * external receiver. The send operations check Enabled, build their text and end in SendPacket,
 * which offers the message to OnSendMsg, then finds or starts a receiver, opens the connection if
 * needed and transmits. Opening a connection sends a packet itself, so SendPacket is re-entered;
 * connectionId_, connecting_ and connected_ keep that from looping. The mutexes guard the
 * manager's list and the holder of the global object, not the fields of a tracer.
 */
#include "logclient/tracer.h"

#include <cxxabi.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>

#include "logclient/tracer_packet.h"
#include "logclient/tracer_settings.h"
#include "platform/core/paths.h"
#include "platform/core/system_info.h"
#include "platform/core/text.h"

namespace qx {

namespace {

// True between the manager's constructor and destructor. A tracer that outlives the manager at
// exit tests it, so that it does not call into a destroyed static object.
std::atomic<bool> g_managerAlive{false};

// Runs F when the scope ends, also when an exception passes.
template <class F>
class Finally {
 public:
  explicit Finally(F f) : f_(std::move(f)) {}
  ~Finally() { f_(); }
  Finally(const Finally&) = delete;
  Finally& operator=(const Finally&) = delete;

 private:
  F f_;
};

// "#,#0": thousands separators, no decimals; exact for every 64-bit figure.
std::string GroupedCount(std::uint64_t v) {
  std::string digits = std::to_string(v);
  std::string out;
  out.reserve(digits.size() + digits.size() / 3);
  // Length of the short first group. For 1234567 there are 7 digits, lead is 1 and commas go in
  // before index 1 and 4, giving "1,234,567"; for 123456 lead is 0 and the test i > 0 prevents a
  // leading comma.
  const std::size_t lead = digits.size() % 3;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && i % 3 == lead) out += ',';
    out += digits[i];
  }
  return out;
}

std::string Demangled(const char* name) {
  int status = 0;
  // The returned buffer comes from malloc and belongs to the caller, hence the free below, which
  // also accepts null. A name that cannot be demangled is used as it stands.
  char* d = abi::__cxa_demangle(name, nullptr, nullptr, &status);
  std::string s = (status == 0 && d) ? d : name;
  std::free(d);
  return s;
}

// A method's packet text with its arguments: "<name> - <formatted>". When
// the arguments do not fit the format, the tracer sends the conversion error
// instead and there is no text.
std::optional<std::string> FormattedMethodText(TTracer& tracer, std::string_view name, std::string_view fmt,
                                               const std::vector<FormatArg>& args) {
  try {
    return std::string(name) + " - " + Format(fmt, args);
  } catch (const EConvertError&) {
    // Has to be called inside the catch block, because SendCurrentException reads the exception
    // being handled.
    tracer.SendCurrentException();
    return std::nullopt;
  }
}

// The demangled name includes namespaces, so type qx::TTracer with "Run" gives "qx::TTracer.Run".
std::string QualifiedMethodName(const std::type_info& type, std::string_view name) {
  return Demangled(type.name()) + "." + std::string(name);
}

}  // namespace

// ---- life cycle ----------------------------------------------------------------------------

TTracer::TTracer() {
  // No connection is made here; that waits for the first packet, or for SetDestinationDetails.
  TimeZoneBias = TimeZoneBiasMinutes();
  TracerObjectManagerInstance().RegisterObject(this);
}

TTracer::~TTracer() {
  try {
    // Virtual calls made from a destructor reach TTracer's own versions, because the derived part
    // is already gone. A derived class that overrides the transport has to disconnect in its own
    // destructor if its version is to be used.
    Disconnect();
  } catch (...) {
    // Nothing may escape a destructor; the receiver sees the connection end.
  }
  if (g_managerAlive) TracerObjectManagerInstance().UnregisterObject(this);
}

void TTracer::SetDestinationDetails(const std::string& value) {
  if (SameText(value, destinationDetails_)) return;
  // The order matters: Disconnect clears the connection id, without which Connect would send
  // nothing, and the new text must be stored before Connect because the connect message carries
  // it.
  Disconnect();
  destinationDetails_ = value;
  Connect();
}

std::string TTracer::Destination() const {
  if (!destinationDetails_.empty()) return destinationDetails_;
  return g_managerAlive ? TracerObjectManagerInstance().DefaultDestination() : std::string("Viewer");
}

// ---- send operations -----------------------------------------------------------------------

void TTracer::SendMsg(std::string_view msg) { SendMsgOfType(cmtMessage, msg); }

void TTracer::SendMsgOfType(TTracerMessageType msgType, std::string_view msg) {
  if (!Enabled) return;
  SendPacket(msgType, msg, {}, {});
}

void TTracer::SendError(std::string_view msg) { SendMsgOfType(cmtError, msg); }

void TTracer::SendFmtMsgOfType(TTracerMessageType msgType, std::string_view fmt, const std::vector<FormatArg>& args) {
  // Tested before formatting, so a disabled tracer neither spends time on the text nor reports a
  // bad format.
  if (!Enabled) return;
  std::string text;
  try {
    text = Format(fmt, args);
  } catch (const EConvertError&) {
    SendCurrentException();
    return;
  }
  SendPacket(msgType, text, {}, {});
}

void TTracer::SendFmtError(std::string_view fmt, const std::vector<FormatArg>& args) {
  SendFmtMsgOfType(cmtError, fmt, args);
}

// Builds an error message from the exception's type name and its what() text. It goes straight to
// SendPacket, so the text is not taken as a format string and a '%' in it does no harm.
void TTracer::SendCurrentException() {
  if (!Enabled) return;
  std::exception_ptr current = std::current_exception();
  if (!current) return;
  // Gives the type of objects not derived from std::exception too, so that a thrown int is still
  // reported by its type name.
  const std::type_info* type = abi::__cxa_current_exception_type();
  const std::string className = type ? Demangled(type->name()) : std::string("Exception");
  std::string message;
  try {
    // An exception_ptr gives no direct access to its object; rethrowing and catching it here is
    // the way to reach what(). Other types leave the message empty.
    std::rethrow_exception(current);
  } catch (const std::exception& e) {
    message = e.what();
  } catch (...) {
  }
  // Closes the sentence: "File not found" gets a full stop, while "Done." and an empty message
  // stay as they are.
  const std::string end = (!message.empty() && message.back() != '.') ? "." : "";
  std::string text = Format("Exception %s in module %s at %p.\n%s%s",
                            {className, ExtractFileName(OwnProgramPath()), static_cast<const void*>(nullptr), message, end});
  // The limit counts bytes and covers the whole text, including the line with type and module.
  if (text.size() > 1024) text.resize(1024);
  SendPacket(cmtError, text, {}, {});
}

void TTracer::SendBoolean(std::string_view name, bool value) { SendBooleanOfType(cmtMessage, name, value); }

void TTracer::SendBooleanOfType(TTracerMessageType msgType, std::string_view name, bool value) {
  if (!Enabled) return;
  std::string text(name);
  // The " =" is left out when the name brings its own mark: "Ready" gives "Ready = True", "Ready:"
  // gives "Ready: True". The test for an empty name has to come first, since back() needs a
  // character.
  if (!name.empty() && name.back() != ':' && name.back() != '=') text += " =";
  text += value ? " True" : " False";
  SendPacket(msgType, text, {}, {});
}

void TTracer::SendFloat(std::string_view name, double value) { SendFloatOfType(cmtMessage, name, value); }

void TTracer::SendFloatOfType(TTracerMessageType msgType, std::string_view name, double value) {
  // Here %n takes the double itself, unlike printf's %n, which writes through a pointer. Enabled
  // is tested in SendFmtMsgOfType, as for the other operations that pass through it.
  SendFmtMsgOfType(msgType, "%s = %n", {name, value});
}

void TTracer::SendInteger(std::string_view name, std::int32_t value) { SendIntegerOfType(cmtMessage, name, value); }

void TTracer::SendIntegerOfType(TTracerMessageType msgType, std::string_view name, std::int32_t value) {
  SendFmtMsgOfType(msgType, "%s = %d", {name, value});
}

void TTracer::SendInt64(std::string_view name, std::int64_t value) { SendInt64OfType(cmtMessage, name, value); }

void TTracer::SendInt64OfType(TTracerMessageType msgType, std::string_view name, std::int64_t value) {
  // std::int64_t is long on some platforms and long long on others; the cast hands FormatArg the
  // same type on both.
  SendFmtMsgOfType(msgType, "%s = %d", {name, static_cast<long long>(value)});
}

void TTracer::SendRect(std::string_view name, const TracerRect& rect) { SendRectOfType(cmtMessage, name, rect); }

void TTracer::SendRectOfType(TTracerMessageType msgType, std::string_view name, const TracerRect& rect) {
  SendFmtMsgOfType(msgType, "%s = ( %d, %d, %d, %d )", {name, rect.Left, rect.Top, rect.Right, rect.Bottom});
}

void TTracer::SendString(std::string_view name, std::string_view value) { SendStringOfType(cmtMessage, name, value); }

void TTracer::SendStringOfType(TTracerMessageType msgType, std::string_view name, std::string_view value) {
  // The same character goes on both sides, so "Path" with value abc reads Path = 'abc' by default.
  // Quote characters inside the value are passed on unchanged.
  const std::string quote(1, QuoteChar);
  SendFmtMsgOfType(msgType, "%s = %s%s%s", {name, quote, value, quote});
}

void TTracer::SendStringList(std::string_view name, const std::vector<std::string>& list,
                             std::string_view className) {
  if (!Enabled) return;
  std::string details;
  // The last line gets its CR LF too: {"a", "b"} becomes "a\r\nb\r\n". An empty list leaves the
  // details empty, and an OnSendMsg handler then sees no Details at all.
  for (const std::string& line : list) {
    details += line;
    details += "\r\n";
  }
  SendPacket(cmtStringList, name.substr(0, 255), className, details);
}

void TTracer::SendStringList(std::string_view name, const TStringList& list) {
  if (!Enabled) return;
  SendPacket(cmtStringList, name.substr(0, 255), "TStringList", list.Text());
}

void TTracer::SendSeparator() {
  if (!Enabled) return;
  SendPacket(cmtSeparator, {}, {}, {});
}

void TTracer::SendCheckpoint(std::string_view name, int n) {
  if (!Enabled) return;
  // The name and number are joined by '@', so "Load" and 3 give "Load@3".
  SendPacket(cmtCheckpoint, Format("%s@%d", {name, n}), {}, {});
}

void TTracer::SendCheckpointText(std::string_view name, std::string_view text) {
  if (!Enabled) return;
  SendPacket(cmtCheckpoint, Format("%s@%s", {name, text}), {}, {});
}

void TTracer::SendMemoryStatus() {
  if (!Enabled) return;
  const HeapFigures h = CurrentHeapFigures();
  const MemoryFigures m = CurrentMemoryFigures();
  std::string details;
  // Appends one "label=value" line. The labels bring their own '=', which is why headings pass an
  // empty value and the bare "=" below acts as a divider between the two blocks.
  auto line = [&details](std::string_view label, const std::string& value) {
    details += label;
    details += value;
    details += "\r\n";
  };
  line("Heap Status=", "");
  line("Total Address Space=", GroupedCount(h.TotalAddrSpace));
  line("Total Uncommitted=", GroupedCount(h.TotalUncommitted));
  line("Total Committed=", GroupedCount(h.TotalCommitted));
  line("Total Allocated=", GroupedCount(h.TotalAllocated));
  line("TotalFree=", GroupedCount(h.TotalFree));
  line("FreeSmall=", GroupedCount(h.FreeSmall));
  line("FreeBig=", GroupedCount(h.FreeBig));
  line("Unused=", GroupedCount(h.Unused));
  line("Overhead=", GroupedCount(h.Overhead));
  line("Heap Error Code=", GroupedCount(h.HeapErrorCode));
  line("=", "");
  line("Global Memory Status=", "");
  line("Memory Load=", std::to_string(m.MemoryLoad) + "%");
  line("Total Physical Memory=", GroupedCount(m.TotalPhys));
  line("Avail Physical Memory=", GroupedCount(m.AvailPhys));
  line("Total Page File=", GroupedCount(m.TotalPageFile));
  line("Avail Page File=", GroupedCount(m.AvailPageFile));
  line("Total Virtual Memory=", GroupedCount(m.TotalVirtual));
  line("Avail Virtual Memory=", GroupedCount(m.AvailVirtual));
  SendPacket(cmtMemoryStatus, "Memory Status", {}, details);
}

void TTracer::SendObject(std::string_view name, const void* object) {
  if (!Enabled) return;
  // The pointer is compared with null and not followed, so the object's contents are not read.
  // Both outcomes go out as errors.
  const std::string text =
      std::string(name) + (object ? ": Object has no RTTI" : ": Call to SendObject with nil object");
  SendPacket(cmtError, text, {}, {});
}

void TTracer::EnterMethod(std::string_view name) {
  if (!Enabled) return;
  SendPacket(cmtEnterMethod, name, {}, {});
}

void TTracer::EnterMethod(const std::type_info* type, std::string_view name) {
  // The plain form tests Enabled itself, and as a virtual call it also reaches an override.
  if (!type) return EnterMethod(name);
  if (!Enabled) return;
  SendPacket(cmtEnterMethod, QualifiedMethodName(*type, name), {}, {});
}

void TTracer::EnterMethod(std::string_view name, std::string_view fmt, const std::vector<FormatArg>& args) {
  if (!Enabled) return;
  // An empty optional means that the format failed and the error has already been sent in place of
  // this message.
  if (const auto text = FormattedMethodText(*this, name, fmt, args)) SendPacket(cmtEnterMethod, *text, {}, {});
}

void TTracer::ExitMethod(std::string_view name) {
  if (!Enabled) return;
  SendPacket(cmtExitMethod, name, {}, {});
}

void TTracer::ExitMethod(const std::type_info* type, std::string_view name) {
  if (!type) return ExitMethod(name);
  if (!Enabled) return;
  SendPacket(cmtExitMethod, QualifiedMethodName(*type, name), {}, {});
}

void TTracer::ExitMethod(std::string_view name, std::string_view fmt, const std::vector<FormatArg>& args) {
  if (!Enabled) return;
  if (const auto text = FormattedMethodText(*this, name, fmt, args)) SendPacket(cmtExitMethod, *text, {}, {});
}

// ---- transport ----------------------------------------------------------------------------

TTracerTimeStamp TTracer::GetTimeStamp() {
  // Time and day come from one reading of the clock, so they cannot fall on different sides of
  // midnight.
  const LocalDateTime now = NowLocal();
  return {MillisecondsOfDay(now), DayNumber(now.Year, now.Month, now.Day)};
}

std::uint32_t TTracer::GetProcessId() { return CurrentProcessId(); }

std::uint32_t TTracer::GetThreadId() { return CurrentThreadId(); }

std::string TTracer::GetComputerName() { return HostName().substr(0, 15); }

std::string TTracer::GetAppName() { return OwnProgramName().substr(0, 40); }

void TTracer::PrepareDispatcher(bool startAllowed) {
  const TracerWindow w = FindDispatcherWindow(startAllowed);
  // Must run before the assignment below: CheckConnection compares the window just found with the
  // previous one to notice a new receiver.
  CheckConnection(w);
  dispatcherWindow_ = w;
}

// Decides whether a connect message must go out first. Without an id the whole connection is
// opened. With an id, a window that changes from 3 to 7 is sent a fresh connect message, while 0
// or an unchanged window needs nothing. During a connect neither branch is taken, because the id
// is already set and connecting_ is true; this ends the recursion through SendPacket.
void TTracer::CheckConnection(TracerWindow window) {
  if (connectionId_.empty()) {
    Connect();
  } else if (!connecting_ && window != 0 && window != dispatcherWindow_) {
    // A receiver that appeared or restarted learns of the connection before
    // it gets the next message.
    SendConnect();
  }
}

void TTracer::Connect() {
  connecting_ = true;
  // Resets the flag on an exception as well; left true, it would stop CheckConnection from
  // announcing the connection to later receivers.
  Finally done([this] { connecting_ = false; });
  OpenConnection();
  connected_ = true;
  CacheComputerName();
  CacheAppName();
  // Without an id there is no connection to send under, so the object switches itself off.
  if (connectionId_.empty()) Enabled = false;
}

void TTracer::OpenConnection() {
  if (!connectionId_.empty()) return;
  // The id has to be set before SendPacket: the packet carries it, and CheckConnection, reached
  // again from there, would call Connect without end if it were still empty.
  connectionId_ = NewConnectionId();
  // A connect message is not taken by a handler, so 0 here comes from the transport and counts as
  // no receiver.
  if (SendPacket(cmtConnect, Destination(), {}, {}) == 0) Enabled = false;
}

// Announces the existing connection to another receiver. The id stays the same, unlike in
// OpenConnection, which makes a new one.
void TTracer::SendConnect() {
  connecting_ = true;
  Finally done([this] { connecting_ = false; });
  connected_ = true;
  if (SendPacket(cmtConnect, Destination(), {}, {}) == 0) Enabled = false;
}

void TTracer::Disconnect() {
  if (connectionId_.empty()) return;
  // Cleared before sending, because OfferMessage calls Disconnect while connected_ is true and a
  // handler is set. The id is cleared after sending, since the packet carries it and an empty one
  // would make CheckConnection connect again.
  connected_ = false;
  SendPacket(cmtDisconnect, {}, {}, {});
  connectionId_.clear();
}

std::string TTracer::NewConnectionId() { return NewGuidText(); }

void TTracer::CacheComputerName() {
  // Read once and then kept for later packets. An empty result is tried again at the next Connect.
  if (computerName_.empty()) computerName_ = GetComputerName();
}

void TTracer::CacheAppName() {
  if (appName_.empty()) appName_ = GetAppName();
}

std::string TTracer::GetDispatcherPathValue() { return "DispatcherPath"; }

std::string TTracer::GetDispatcherFileName() { return "TracerDispatcher"; }

std::string TTracer::ReadDispatcherPath() { return ReadTracerRegistryValue(GetDispatcherPathValue()); }

void TTracer::StartDispatcher(const std::string& path, TracerWindow& window) {
  // The setting is a command line: a program, found as it is (its path may
  // hold blanks) or as its first word, and then the words after it.
  const std::string command = path.substr(0, 255);
  // The whole setting is tried first, so a path such as "/opt/my tools/recv" works without quotes.
  // If that fails, "recv --socket /tmp/x" is split into the program "recv" and the arguments
  // "--socket" and "/tmp/x". The split knows blanks and tabs but no quoting.
  std::string program = FindProgram(command);
  std::vector<std::string> args;
  if (program.empty()) {
    std::vector<std::string> words;
    std::size_t at = 0;
    while (at < command.size()) {
      const std::size_t start = command.find_first_not_of(" \t", at);
      if (start == std::string::npos) break;
      const std::size_t end = command.find_first_of(" \t", start);
      words.push_back(command.substr(start, end == std::string::npos ? std::string::npos : end - start));
      at = end == std::string::npos ? command.size() : end;
    }
    // A single word has in effect been tried already as the whole command.
    if (words.size() > 1) {
      program = FindProgram(words[0]);
      args.assign(words.begin() + 1, words.end());
    }
  }
  const int pid = program.empty() ? 0 : SpawnDetached(program, args);
  if (pid > 0) {
    window = WaitForDispatcher(pid);
    // Sends a connect message if there is no id yet; with an id already set, OpenConnection
    // returns at once.
    Connect();
  } else {
    // Later send operations stop at their Enabled test, so a program that cannot be started is not
    // tried again for each message.
    Enabled = false;
  }
}

TracerWindow TTracer::WaitForDispatcher(int pid) { return link_.WaitForReceiver(pid); }

TracerWindow TTracer::FindDispatcherWindow(bool startAllowed) {
  // 0 stands for no receiver. StartDispatcher fills w through its reference parameter and leaves
  // it at 0 when the program does not start.
  TracerWindow w = link_.Find();
  if (w == 0 && startAllowed) {
    std::string path = ReadDispatcherPath();
    if (path.empty()) path = GetDispatcherFileName();
    StartDispatcher(path, w);
  }
  return w;
}

std::int32_t TTracer::TransmitPacket(TTracerMessageType msgType, std::uint32_t size, const std::uint8_t* packet) {
  // Uses the window stored by PrepareDispatcher, which therefore has to run before each
  // transmission.
  return link_.Transmit(dispatcherWindow_, msgType, packet, size);
}

// Returns true if a handler was called; its verdict is then in handled. False means that the
// message has to take the way through the transport.
bool TTracer::OfferMessage(TTracerMessageType msgType, std::string_view text, std::string_view typeName,
                           std::string_view details, const TTracerTimeStamp& timeStamp, bool& handled) {
  if (!OnSendMsg) return false;
  // With a handler installed, an open connection is closed first. The disconnect message comes
  // back through this method with connected_ already false, is turned away by the control test
  // below and so still reaches the receiver.
  if (connected_) Disconnect();
  if (IsTracerControlMessage(msgType)) return false;
  TTracerMsgData data;
  data.MsgType = msgType;
  data.Msg = std::string(text);
  if (!details.empty()) {
    data.Details.emplace();
    data.Details->SetText(details);
  }
  data.ProcessId = GetProcessId();
  data.ThreadId = GetThreadId();
  data.ComputerName = computerName_;
  data.AppName = appName_;
  data.TypeName = std::string(typeName);
  data.Category = Category;
  data.CategoryColor = CategoryColor;
  data.TimeStamp = timeStamp;
  // A copy of the handler: it may replace OnSendMsg while it runs.
  TTracerSendMsgEvent handler = OnSendMsg;
  handler(this, data, handled);
  return true;
}

// Does not look at Enabled; that is left to the send operations, so that connect and disconnect
// messages pass on a disabled object too.
std::int32_t TTracer::SendPacket(TTracerMessageType msgType, std::string_view text, std::string_view typeName,
                                 std::string_view details) {
  // Taken before anything else, so that starting a receiver does not delay it and the handler and
  // the packet show the same time.
  const TTracerTimeStamp timeStamp = GetTimeStamp();
  bool handled = true;
  if (OfferMessage(msgType, text, typeName, details, timeStamp, handled) && handled) return 0;
  PrepareDispatcher(msgType != cmtDisconnect);  // a disconnect never starts a receiver
  // Filled in after PrepareDispatcher, which may open the connection and so set connectionId_ and
  // the cached names used below.
  TracerPacketFields f;
  f.MsgType = msgType;
  f.TimeOfDay = timeStamp.Time;
  f.DayNumber = timeStamp.Date;
  f.TimeZoneBias = TimeZoneBias;
  f.ProcessId = GetProcessId();
  f.ThreadId = GetThreadId();
  f.ConnectionId = connectionId_;
  f.ComputerName = computerName_;
  f.AppName = appName_;
  f.Category = Category;
  f.CategoryColor = CategoryColor;
  f.TypeName = std::string(typeName);
  const std::vector<std::uint8_t> packet = BuildTracerPacket(f, text, details);
  return TransmitPacket(msgType, static_cast<std::uint32_t>(packet.size()), packet.data());
}

// ---- the global object's editor ----------------------------------------------------------------

TTracerGlobalObject::~TTracerGlobalObject() {
  // The installed forwarder holds a pointer to this object and must not outlive it.
  if (onSendMsg_) GlobalTracer->OnSendMsg = nullptr;
}

std::string TTracerGlobalObject::GetDestinationDetails() const { return GlobalTracer->DestinationDetails(); }
void TTracerGlobalObject::SetDestinationDetails(const std::string& value) { GlobalTracer->SetDestinationDetails(value); }
bool TTracerGlobalObject::GetEnabled() const { return GlobalTracer->Enabled; }
void TTracerGlobalObject::SetEnabled(bool value) { GlobalTracer->Enabled = value; }
std::string TTracerGlobalObject::GetCategory() const { return GlobalTracer->Category; }
void TTracerGlobalObject::SetCategory(const std::string& value) { GlobalTracer->Category = value; }
TTracerColor TTracerGlobalObject::GetCategoryColor() const { return GlobalTracer->CategoryColor; }
void TTracerGlobalObject::SetCategoryColor(TTracerColor value) { GlobalTracer->CategoryColor = value; }
std::string TTracerGlobalObject::GetDateTimeFormat() const { return GlobalTracer->DateTimeFormat; }
void TTracerGlobalObject::SetDateTimeFormat(const std::string& value) { GlobalTracer->DateTimeFormat = value; }
std::string TTracerGlobalObject::GetHexNumPrefix() const { return GlobalTracer->HexNumPrefix; }
void TTracerGlobalObject::SetHexNumPrefix(const std::string& value) { GlobalTracer->HexNumPrefix = value; }
int TTracerGlobalObject::GetHexViewWidth() const { return GlobalTracer->HexViewWidth; }
void TTracerGlobalObject::SetHexViewWidth(int value) { GlobalTracer->HexViewWidth = value; }
char TTracerGlobalObject::GetQuoteChar() const { return GlobalTracer->QuoteChar; }
void TTracerGlobalObject::SetQuoteChar(char value) { GlobalTracer->QuoteChar = value; }

void TTracerGlobalObject::SetOnSendMsg(TTracerSendMsgEvent handler) {
  onSendMsg_ = std::move(handler);
  if (onSendMsg_) {
    // The lambda captures this and looks onSendMsg_ up at each message. It lives in the current
    // global tracer, so after ResetGlobalTracer the handler has to be set again.
    GlobalTracer->OnSendMsg = [this](TTracer* sender, TTracerMsgData& msgData, bool& handled) {
      ForwardSendMsg(sender, msgData, handled);
    };
  } else {
    GlobalTracer->OnSendMsg = nullptr;
  }
}

void TTracerGlobalObject::ForwardSendMsg(TTracer* sender, TTracerMsgData& msgData, bool& handled) {
  TTracerMsgData copy = msgData;
  // The handler works on a copy, so its changes to the record end here, while handled is passed by
  // reference and carries its decision back.
  onSendMsg_(sender, copy, handled);
}

// ---- manager and globals ------------------------------------------------------------------------

TTracerObjectManager::TTracerObjectManager() { g_managerAlive = true; }

TTracerObjectManager::~TTracerObjectManager() {
  // The objects belong to their owners; they only stop being listed here.
  g_managerAlive = false;
  std::lock_guard<std::mutex> g(lock_);
  objects_.clear();
}

int TTracerObjectManager::ObjectCount() const {
  std::lock_guard<std::mutex> g(lock_);
  return static_cast<int>(objects_.size());
}

void TTracerObjectManager::SetDefaultDestination(const std::string& value) {
  std::lock_guard<std::mutex> g(lock_);
  defaultDestination_ = value;
}

std::string TTracerObjectManager::DefaultDestination() const {
  std::lock_guard<std::mutex> g(lock_);
  // Returns a copy made under the lock, so the caller holds no reference to a string that another
  // thread may replace.
  return defaultDestination_;
}

void TTracerObjectManager::RegisterObject(TTracer* tracer) {
  std::lock_guard<std::mutex> g(lock_);
  objects_.push_back(tracer);
}

void TTracerObjectManager::UnregisterObject(TTracer* tracer) {
  std::lock_guard<std::mutex> g(lock_);
  // Removes each entry equal to the pointer; one that is not listed changes nothing.
  objects_.erase(std::remove(objects_.begin(), objects_.end(), tracer), objects_.end());
}

namespace {

// The lock covers creating and replacing the pointer, not the use of the tracer behind it.
struct GlobalHolder {
  std::mutex lock;
  std::unique_ptr<TTracer> tracer;
};

GlobalHolder& Holder() {
  // The manager is made first, so that it outlives the global object.
  TracerObjectManagerInstance();
  static GlobalHolder holder;
  return holder;
}

}  // namespace

TTracerObjectManager& TracerObjectManagerInstance() {
  static TTracerObjectManager manager;
  return manager;
}

// Creates the tracer on first use, under the lock. The reference stays valid until
// ResetGlobalTracer replaces the object, so fetch it anew, as GlobalTracer does, and do not store
// it.
TTracer& GlobalTracerInstance() {
  GlobalHolder& h = Holder();
  std::lock_guard<std::mutex> g(h.lock);
  if (!h.tracer) h.tracer = std::make_unique<TTracer>();
  return *h.tracer;
}

void ResetGlobalTracer() {
  GlobalHolder& h = Holder();
  // Declared outside the inner block so that it is destroyed after the lock is released. Its
  // destructor may send a disconnect message, and any use of GlobalTracer during that would wait
  // for this same non-recursive mutex.
  std::unique_ptr<TTracer> old;
  {
    std::lock_guard<std::mutex> g(h.lock);
    old = std::move(h.tracer);
    h.tracer = std::make_unique<TTracer>();
  }
  // The old object disconnects outside the lock.
}

// ---- assertions ------------------------------------------------------------------------------

void AssertionHandler(std::string_view message, std::string_view fileName, int lineNumber) {
  const std::string text = message.empty() ? std::string("Assertion failed") : std::string(message);
  throw EAssertionFailed(Format("%s (%s, line %d)", {text, fileName, lineNumber}));
}

}  // namespace qx
