// Loading a transport plug-in and driving its table: every call through the table is guarded, so
// a plug-in's exception becomes the call's code and never crosses into the caller.
#include "transport/plugin_transport.h"

#include "platform/dynamic_library.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "support/alloc_hook.h"
#include "wire/packet_header.h"
#include "veltplugin.h"

namespace velt {
namespace {

// Highest slot index Connect accepts; the lowest is 0.
constexpr int kLastSlot = 15;

// Both callback slots get this one function: the library takes no notification from a plug-in.
int RefuseCallback(void* context, const void*, int) {
  // Only whether a context was passed decides the code; the data pointer and the count are never
  // read.
  return context != nullptr ? VELTPLUGIN_CALLBACK_REFUSED : VELTPLUGIN_CALLBACK_NO_CONTEXT;
}

// Calls a plug-in function; `onThrow` when it throws.
template <typename Function, typename... Args>
int Guarded(int onThrow, Function function, Args... args) noexcept {
  // Any thrown type becomes onThrow, so nothing escapes this noexcept call; a plug-in that returns
  // onThrow itself looks the same as one that threw.
  try {
    return function(args...);
  } catch (...) {
    return onThrow;
  }
}

// A record field copied with a terminator: the caller's record need not terminate its texts.
template <std::size_t N>
std::array<char, N + 1> Terminated(const char (&field)[N]) noexcept {
  // The array is zero-filled and only N bytes are copied, so the last byte stays the terminator: a
  // full 4-byte field abcd yields abcd followed by a zero.
  std::array<char, N + 1> text{};
  std::memcpy(text.data(), field, N);
  return text;
}

struct FreeBytes {
  void operator()(char* bytes) const noexcept { std::free(bytes); }
};

}  // namespace

PluginTransport::~PluginTransport() { CloseForcibly(); }

int PluginTransport::Connect(const tagVELTPluginOption& entry, int index, void* owner) {
  // An invalid index returns before CloseForcibly, so an open connection survives the refusal.
  if (index < 0 || index > kLastSlot) return VELTPLUGIN_ERR_SLOT_INDEX;
  CloseForcibly();
  // Load and Initialise undo their own work on failure, so their codes are returned as they are.
  if (const int result = Load(entry); result != 0) return result;
  if (const int result = Initialise(owner); result != 0) return result;

  const auto connectText = Terminated(entry.szConnectText);
  const int connected = table_->pfnConnect == nullptr
                            ? VELTPLUGIN_ERR_CONNECT
                            : Guarded(VELTPLUGIN_ERR_CONNECT, table_->pfnConnect, context_,
                                      static_cast<const char*>(connectText.data()), index, 0);
  // The plug-in's connect did not succeed, so no disconnect is sent: only the context is released
  // and the library unloaded.
  if (connected != 0) {
    ReleaseContext();
    Unload();
    return VELTPLUGIN_ERR_CONNECT;
  }
  // Set before Configure, because a failing configure disconnects through CloseForcibly with
  // slot_.
  slot_ = index;
  return Configure(entry);
}

int PluginTransport::Load(const tagVELTPluginOption& entry) {
  // Kept for Unload, which passes this path to FindOpenLibrary when the library must stay mapped.
  path_ = Terminated(entry.szLibraryPath);
  if (path_[0] == '\0') return VELTPLUGIN_ERR_LOAD;
  library_ = platform::OpenLibrary(path_.data());
  if (library_ == nullptr) return VELTPLUGIN_ERR_LOAD;

  const auto entryName = Terminated(entry.szEntryName);
  const auto entryFunction = reinterpret_cast<VELTPLUGIN_EntryFunc>(platform::LibrarySymbol(library_, entryName.data()));
  if (entryFunction == nullptr) {
    Unload();
    return VELTPLUGIN_ERR_NO_ENTRY;
  }
  // The entry function returns a pointer, so Guarded cannot wrap it; a throw counts as a null
  // table and gives 1703.
  try {
    table_ = entryFunction();
  } catch (...) {
    table_ = nullptr;
  }
  if (table_ == nullptr) {
    Unload();
    return VELTPLUGIN_ERR_NO_TABLE;
  }
  // The callbacks are written into the table the plug-in returned, and only when its flags ask for
  // them.
  if ((table_->nFlags & VELTPLUGIN_FLAG_CALLBACKS) != 0) {
    table_->pfnCallback1 = &RefuseCallback;
    table_->pfnCallback2 = &RefuseCallback;
  }
  return 0;
}

int PluginTransport::Initialise(void* owner) {
  // The plug-in gets the address of context_, so it may keep the owner pointer or put its own
  // context in place.
  context_ = owner;
  const int result = table_->pfnInitialise == nullptr
                         ? VELTPLUGIN_ERR_INITIALISE
                         : Guarded(VELTPLUGIN_ERR_INITIALISE, table_->pfnInitialise, &context_);
  if (result == 0) return 0;
  // A context the plug-in put in place is its own and must be given back; the owner's address is not.
  if (context_ == owner) context_ = nullptr;
  ReleaseContext();
  Unload();
  return VELTPLUGIN_ERR_INITIALISE;
}

// An empty configuration text skips the call entirely, so a plug-in without a configure function
// still connects.
int PluginTransport::Configure(const tagVELTPluginOption& entry) {
  const auto configText = Terminated(entry.szConfigText);
  if (configText[0] == '\0') return 0;
  const int result = table_->pfnConfigure == nullptr
                         ? VELTPLUGIN_ERR_CONFIGURE
                         : Guarded(VELTPLUGIN_ERR_CONFIGURE, table_->pfnConfigure, context_,
                                   static_cast<const char*>(configText.data()), 0);
  if (result == 0 || result == VELTPLUGIN_CONFIGURE_ACCEPTED) return 0;
  // Connect has already succeeded here, so CloseForcibly also sends a disconnect with the stored
  // slot.
  CloseForcibly();
  return VELTPLUGIN_ERR_CONFIGURE;
}

int PluginTransport::Disconnect(int index) {
  // The index is the caller's, not slot_; a failure returns before release, so the connection
  // stays usable and a later call or the destructor can still close it.
  if (table_ != nullptr && context_ != nullptr && table_->pfnDisconnect != nullptr) {
    const int result = Guarded(VELTPLUGIN_ERR_DISCONNECT, table_->pfnDisconnect, context_,
                               static_cast<const char*>(nullptr), index, 0);
    if (result != 0) return VELTPLUGIN_ERR_DISCONNECT;
  }
  ReleaseContext();
  Unload();
  return 0;
}

void PluginTransport::CloseForcibly() noexcept {
  if (table_ != nullptr && context_ != nullptr && table_->pfnDisconnect != nullptr)
    Guarded(VELTPLUGIN_ERR_DISCONNECT, table_->pfnDisconnect, context_, static_cast<const char*>(nullptr),
            slot_, 0);
  ReleaseContext();
  Unload();
}

void PluginTransport::ReleaseContext() noexcept {
  if (table_ == nullptr || context_ == nullptr) return;
  // A release that fails or throws (reported as -1) pins the library for the Unload that follows.
  if (table_->pfnRelease != nullptr && Guarded(-1, table_->pfnRelease, context_) != 0) pin_ = true;
  // Even a context the plug-in failed to release is unusable once disconnected.
  context_ = nullptr;
}

void PluginTransport::Unload() noexcept {
  if (library_ != nullptr) {
    if (pin_) {
      // A context that still exists may still run the library's code: never unmap it.
      platform::CloseLibrary(platform::FindOpenLibrary(path_.data(), true));
    }
    platform::CloseLibrary(library_);
  }
  library_ = nullptr;
  table_ = nullptr;
  context_ = nullptr;
  pin_ = false;
}

int PluginTransport::Send(const char* data, int length) {
  if (table_ == nullptr) return VELTPLUGIN_ERR_SEND_NO_TABLE;
  if (table_->pfnSend == nullptr) return VELTPLUGIN_ERR_SEND_MISSING;
  return Guarded(VELTPLUGIN_ERR_SEND_THREW, table_->pfnSend, context_, data, length);
}

int PluginTransport::Receive(TransportArea& buffer, int& length) {
  length = 0;
  if (table_ == nullptr) return VELTPLUGIN_ERR_RECV_NO_TABLE;
  if (table_->pfnReceive == nullptr) return VELTPLUGIN_ERR_RECV_MISSING;
  char* bytes = nullptr;
  int count = 0;
  int result = 0;
  // Called without Guarded to reach the out-parameters; a throw returns before the buffer is
  // owned, so it is not freed.
  try {
    result = table_->pfnReceive(context_, &bytes, &count);
  } catch (...) {
    return VELTPLUGIN_ERR_RECV_THREW;
  }
  const std::unique_ptr<char, FreeBytes> owned(bytes);
  // A non-zero plug-in result takes precedence over 1742; owned still frees the buffer on this
  // return.
  if (bytes == nullptr || count < 0) return result != 0 ? result : VELTPLUGIN_ERR_RECV_BAD_ANSWER;
  // Only a success must carry a whole header: a failing result with a shorter buffer is still
  // copied and returned.
  if (result == 0 && static_cast<std::size_t>(count) < wire::kHeaderBytes) return VELTPLUGIN_ERR_RECV_BAD_ANSWER;

  const std::size_t needed = static_cast<std::size_t>(count) + 1;
  // The allocation hook is asked before the buffer grows; on refusal length stays 0.
  if (!AllocationAllowed(needed) || !buffer.Reserve(needed)) return VELTPLUGIN_ERR_RECV_NO_MEMORY;
  std::memcpy(buffer.Data(), bytes, static_cast<std::size_t>(count));
  buffer.Data()[count] = '\0';
  length = count;
  return result;
}

}  // namespace velt
