// The exported functions: each looks its handle up in the table and forwards to the bus client's
// function of the same name; the few with other arguments convert them here.
#include "lunqcli.h"

#include <cstddef>
#include <cstring>
#include <new>

#include "handle_table.h"
#include "pubsub.h"
#include "veltcli.h"

namespace {

using velt::lunqcli::Handles;

// The records are the bus client's under other names: same size, same field offsets.
#define SAME_FIELD(a, b, f) static_assert(offsetof(a, f) == offsetof(b, f), #f)
// These size and offset checks let every converting function below memcpy records between the two
// types as raw bytes. If either header moves a field, the build stops here instead of data landing
// in the wrong place. szServerName needs no check because it is the first field and so at offset 0
// in both.
static_assert(sizeof(tagLUNQConnectOption) == sizeof(tagVELTConnectOption));
SAME_FIELD(tagLUNQConnectOption, tagVELTConnectOption, nProtocal);
SAME_FIELD(tagLUNQConnectOption, tagVELTConnectOption, szAddress);
SAME_FIELD(tagLUNQConnectOption, tagVELTConnectOption, nPort);
SAME_FIELD(tagLUNQConnectOption, tagVELTConnectOption, szSendQName);
SAME_FIELD(tagLUNQConnectOption, tagVELTConnectOption, szReceiveQName);
SAME_FIELD(tagLUNQConnectOption, tagVELTConnectOption, szReserved);
// For the Ex record only the size and the tail fields are compared. The leading fields are taken
// to match the plain record's; InUse depends on that.
static_assert(sizeof(tagLUNQConnectOptionEx) == sizeof(tagVELTConnectOptionEx));
SAME_FIELD(tagLUNQConnectOptionEx, tagVELTConnectOptionEx, szReserved);
SAME_FIELD(tagLUNQConnectOptionEx, tagVELTConnectOptionEx, szProxy);
SAME_FIELD(tagLUNQConnectOptionEx, tagVELTConnectOptionEx, szSSL);
// nFlags is the first field, so it is at offset 0 in both types. WithRecord's two copies depend on
// these checks.
static_assert(sizeof(tagLUNQAsyncCall) == sizeof(tagAsyncCall));
SAME_FIELD(tagLUNQAsyncCall, tagAsyncCall, szId);
SAME_FIELD(tagLUNQAsyncCall, tagAsyncCall, szMsgId);
SAME_FIELD(tagLUNQAsyncCall, tagAsyncCall, szCorrId);
SAME_FIELD(tagLUNQAsyncCall, tagAsyncCall, nExpiry);
SAME_FIELD(tagLUNQAsyncCall, tagAsyncCall, nPriority);
SAME_FIELD(tagLUNQAsyncCall, tagAsyncCall, tTimeStamp);
#undef SAME_FIELD

// Runs `call` with the client a live handle names; LUNQCLI_E_HANDLE for any other value.
template <typename Call>
int WithClient(LUNQCLI_HANDLE handle, Call call) {
  // client stays null unless Find names a live entry. The check at the return then turns an
  // unknown or released handle into LUNQCLI_E_HANDLE without running `call`.
  VELTCLI_HANDLE client = nullptr;
  // The lookup may throw, and a catch-all is needed because no exception may cross the extern "C"
  // boundary.
  try {
    client = Handles().Find(handle);
  } catch (...) {   // the table's lock failed: the handle cannot be vouched for
    return LUNQCLI_E_HANDLE;
  }
  // The result of `call` is returned unchanged, so the bus client's codes reach the caller as they
  // are.
  return client ? call(client) : LUNQCLI_E_HANDLE;
}

// Runs an asynchronous-record call on a copy of the caller's record in the bus client's type.
template <typename Call>
int WithRecord(LUNQCLI_HANDLE handle, tagLUNQAsyncCall* record, Call call) {
  // The handle check comes first, so a refused handle leaves the caller's record unread and
  // unwritten.
  return WithClient(handle, [&](VELTCLI_HANDLE c) {
    // A null record is passed on as null, so the bus client's own null handling applies; the
    // header describes this as the synchronous form.
    if (record == nullptr) return call(c, nullptr);
    // Working on a tagAsyncCall copy, rather than casting the caller's pointer, lets the bus
    // client handle an object of its own type. The offset checks above guarantee that the bytes
    // line up.
    tagAsyncCall copy;
    std::memcpy(&copy, record, sizeof copy);
    const int rc = call(c, &copy);
    // The copy back happens whatever rc is, so any fields the bus client wrote on a failing call
    // also reach the caller.
    std::memcpy(record, &copy, sizeof copy);
    return rc;
  });
}

// Is a server-list record in use: a server name or address set.
bool InUse(const unsigned char* record) {
  // Looks at the first byte of szServerName (offset 0) and the first byte of szAddress. For Ex
  // records it uses the plain record's offset, which holds only while both records begin with the
  // same fields.
  const auto* entry = reinterpret_cast<const char*>(record);
  return entry[0] != '\0' || entry[offsetof(tagVELTConnectOption, szAddress)] != '\0';
}

// GetOptions for the two server lists: room and result in records.
int GetServerList(VELTCLI_HANDLE c, int id, void* value, int* count) {
  // The precondition is room for at least one record; otherwise the answer is 1 and the bus client
  // is never called.
  if (value == nullptr || count == nullptr || *count < 1) return 1;
  // The record size is 173 bytes for VELTCLI_OPTION_SERVER_LIST entries and 559 bytes for the Ex
  // list.
  const int size = id == VELTCLI_OPTION_SERVER_LIST ? static_cast<int>(sizeof(tagVELTConnectOption))
                                                    : static_cast<int>(sizeof(tagVELTConnectOptionEx));
  // Room is capped at 16 records. For example, *count 20 on the plain list gives room 16 and
  // length 2768, and the caller's bytes beyond that are left alone.
  const int room = *count < 16 ? *count : 16;   // the bus client keeps 16 entries
  int length = room * size;
  // length goes in as the room in bytes and comes back as the byte count the bus client reports.
  const int rc = VELTCLI_GetOptions(c, id, value, &length);
  if (rc != 0) return rc;
  // Clamping to room keeps the scan inside the caller's buffer even if the reported length is
  // larger. Integer division drops a partial record: 519 bytes of 173-byte records gives 3.
  const int written = length / size < room ? length / size : room;
  // used is the index of the last record in use plus one, not a count of records in use. If
  // records 0 and 2 are set and record 1 is blank, the result is 3.
  int used = 0;
  for (int i = 0; i < written; ++i)
    if (InUse(static_cast<const unsigned char*>(value) + static_cast<std::ptrdiff_t>(i) * size)) used = i + 1;
  *count = used;
  // *count is written only on success; a bus client error leaves the caller's room value in place.
  return 0;
}

}  // namespace

extern "C" {

LUNQCLI_API int LUNQCLI_Init(LUNQCLI_HANDLE* handle) {
  // A null handle pointer returns 1 before any client is created.
  if (handle == nullptr) return 1;
  *handle = 0;
  VELTCLI_HANDLE client = nullptr;
  const int rc = VELTCLI_Init(&client);
  // A non-zero bus client code is passed through. A success code that comes with a null client
  // still fails, and returns 1.
  if (rc != 0 || client == nullptr) return rc != 0 ? rc : 1;
  // Add may throw when the table cannot grow or cannot be locked. The catch-all keeps that
  // exception inside the library.
  try {
    *handle = Handles().Add(client);
  } catch (...) {   // memory for the table, or its lock
    *handle = 0;
  }
  // Whether Add returned 0 or threw, the client is not in the table. It is ended here because no
  // handle would ever reach it again.
  if (*handle == 0) {
    VELTCLI_Exit(client);
    return 1;
  }
  return 0;
}

LUNQCLI_API int LUNQCLI_Exit(LUNQCLI_HANDLE handle) {
  // 0 is never issued, so it returns 1 without touching the table. This differs from other refused
  // values, which get LUNQCLI_E_HANDLE.
  if (handle == 0) return 1;
  VELTCLI_HANDLE client = nullptr;
  try {
    // After Remove, every lookup of this value fails, so later calls with the same handle get
    // LUNQCLI_E_HANDLE.
    client = Handles().Remove(handle);
  } catch (...) {
    return LUNQCLI_E_HANDLE;
  }
  // A null client means the value was never issued or was already released. A second Exit
  // therefore gets LUNQCLI_E_HANDLE, and VELTCLI_Exit never runs twice for one client.
  if (client == nullptr) return LUNQCLI_E_HANDLE;
  velt::lunqcli::ForgetHandle(handle);   // its subscriptions end before the client does
  // The bus client's exit code is the result; the table entry is already gone whatever that code
  // is.
  return VELTCLI_Exit(client);
}

// A connect also keeps its credentials: a subscription connects with them again. Without memory
// for them the connect is undone and answers 1, so a handle never is connected without them.
#define CONNECT(name) \
  LUNQCLI_API int LUNQCLI_##name(LUNQCLI_HANDLE handle, const char* server, const char* user, const char* password) { \
    return WithClient(handle, [&](VELTCLI_HANDLE c) { \
      const int rc = VELTCLI_##name(c, server, user, password); \
      if (rc != 0 || velt::lunqcli::RememberConnect(handle, server, user, password)) return rc; \
      VELTCLI_DisConnectForce(c); \
      return 1; \
    }); \
  }
// RememberConnect runs only after the bus client's connect returned 0, and the forced disconnect
// runs only when RememberConnect reports failure. A failing connect returns its own code and does
// not call RememberConnect.
CONNECT(ConnectServer)
CONNECT(SQLConnect)
#undef CONNECT

LUNQCLI_API int LUNQCLI_Subscribe(LUNQCLI_HANDLE handle, tagLUNQAsyncCall* record, const char* user,
                                  const char* topic) {
  // Only the handle is checked here. record, user and topic go unchecked to
  // velt::lunqcli::Subscribe, which receives both the handle value and its client.
  return WithClient(handle, [&](VELTCLI_HANDLE c) { return velt::lunqcli::Subscribe(handle, c, record, user, topic); });
}

LUNQCLI_API int LUNQCLI_Unsubscribe(LUNQCLI_HANDLE handle, tagLUNQAsyncCall* record) {
  // The client is not used. The lookup only refuses a handle not issued with LUNQCLI_E_HANDLE
  // before velt::lunqcli::Unsubscribe sees the value.
  return WithClient(handle, [&](VELTCLI_HANDLE) { return velt::lunqcli::Unsubscribe(handle, record); });
}

LUNQCLI_API int LUNQCLI_RegisterPublisher(LUNQCLI_HANDLE handle, tagLUNQAsyncCall* record, const char* user) {
  // Like Subscribe, this passes both the handle value and the client on, and record and user
  // arrive unchecked.
  return WithClient(handle, [&](VELTCLI_HANDLE c) { return velt::lunqcli::RegisterPublisher(handle, c, record, user); });
}

LUNQCLI_API int LUNQCLI_DeregisterPublisher(LUNQCLI_HANDLE handle, tagLUNQAsyncCall* record) {
  // As with Unsubscribe, the lookup serves only to refuse handles the table does not hold; the
  // client goes unused.
  return WithClient(handle, [&](VELTCLI_HANDLE) { return velt::lunqcli::DeregisterPublisher(handle, record); });
}

LUNQCLI_API int LUNQCLI_Publish(LUNQCLI_HANDLE handle, tagLUNQAsyncCall* record, const char* topic, const char* data,
                                int length) {
  // topic, data and length reach velt::lunqcli::Publish unchecked here, together with the client.
  return WithClient(handle,
                    [&](VELTCLI_HANDLE c) { return velt::lunqcli::Publish(handle, c, record, topic, data, length); });
}

LUNQCLI_API int LUNQCLI_ReceivePublication(LUNQCLI_HANDLE handle, tagLUNQAsyncCall* record, char* buffer, int size) {
  // The client is not used here either; buffer and size are checked, if at all, in
  // velt::lunqcli::ReceivePublication.
  return WithClient(handle,
                    [&](VELTCLI_HANDLE) { return velt::lunqcli::ReceivePublication(handle, record, buffer, size); });
}

// The option arrives by value and is copied byte for byte into the bus client's type. The two
// structs are distinct types with the same layout, as asserted above, so the copy cannot be
// replaced by a cast of the value.
LUNQCLI_API int LUNQCLI_SetConnectOption(LUNQCLI_HANDLE handle, tagLUNQConnectOption option) {
  return WithClient(handle, [&](VELTCLI_HANDLE c) {
    tagVELTConnectOption copy;
    std::memcpy(&copy, &option, sizeof copy);
    return VELTCLI_SetConnectOption(c, copy);
  });
}

LUNQCLI_API int LUNQCLI_GetConnectOption(LUNQCLI_HANDLE handle, tagLUNQConnectOption* option) {
  // The caller's record is copied in before the call, so fields the bus client does not set keep
  // the caller's values when everything is copied back.
  return WithClient(handle, [&](VELTCLI_HANDLE c) {
    // A null record goes straight through, so the bus client's own null handling decides the
    // result.
    if (option == nullptr) return VELTCLI_GetConnectOption(c, nullptr);
    tagVELTConnectOption copy;
    std::memcpy(&copy, option, sizeof copy);
    const int rc = VELTCLI_GetConnectOption(c, &copy);
    std::memcpy(option, &copy, sizeof copy);
    return rc;
  });
}

LUNQCLI_API int LUNQCLI_GetOptions(LUNQCLI_HANDLE handle, int id, void* value, int* count) {
  return WithClient(handle, [&](VELTCLI_HANDLE c) {
    // Only the two server-list ids get record counting. Every other id keeps *count as a length in
    // bytes, exactly as the bus client takes it.
    if (id == VELTCLI_OPTION_SERVER_LIST || id == VELTCLI_OPTION_SERVER_LIST_EX) return GetServerList(c, id, value, count);
    return VELTCLI_GetOptions(c, id, value, count);
  });
}

LUNQCLI_API int LUNQCLI_CallProgram(LUNQCLI_HANDLE handle, const char* serviceId) {
  // The trailing nullptr fills the bus client's version parameter. CallProgramAndCommit and
  // SQLExecute pass it the same way.
  return WithClient(handle, [&](VELTCLI_HANDLE c) { return VELTCLI_CallProgram(c, serviceId, nullptr); });
}

LUNQCLI_API int LUNQCLI_CallProgramAndCommit(LUNQCLI_HANDLE handle, const char* serviceId) {
  return WithClient(handle, [&](VELTCLI_HANDLE c) { return VELTCLI_CallProgramAndCommit(c, serviceId, nullptr); });
}

LUNQCLI_API int LUNQCLI_SQLExecute(LUNQCLI_HANDLE handle, const char* serviceId) {
  return WithClient(handle, [&](VELTCLI_HANDLE c) { return VELTCLI_SQLExecute(c, serviceId, nullptr); });
}

LUNQCLI_API int LUNQCLI_ACallProgram(LUNQCLI_HANDLE handle, const char* serviceId, tagLUNQAsyncCall* call) {
  // WithRecord copies the record to and from the bus client's type around the call, and the
  // version parameter is again nullptr.
  return WithRecord(handle, call,
                    [&](VELTCLI_HANDLE c, tagAsyncCall* r) { return VELTCLI_ACallProgram(c, serviceId, r, nullptr); });
}

LUNQCLI_API int LUNQCLI_ACallProgramAndCommit(LUNQCLI_HANDLE handle, const char* serviceId, tagLUNQAsyncCall* call) {
  return WithRecord(handle, call, [&](VELTCLI_HANDLE c, tagAsyncCall* r) {
    return VELTCLI_ACallProgramAndCommit(c, serviceId, r, nullptr);
  });
}

LUNQCLI_API int LUNQCLI_GetReply(LUNQCLI_HANDLE handle, tagLUNQAsyncCall* call) {
  // GetReply has no argument beyond the record, so the lambda captures nothing and WithRecord does
  // all the copying.
  return WithRecord(handle, call, [](VELTCLI_HANDLE c, tagAsyncCall* r) { return VELTCLI_GetReply(c, r); });
}

LUNQCLI_API int LUNQCLI_Cancel(LUNQCLI_HANDLE handle, tagLUNQAsyncCall* /*call: not read*/) {
  // The caller's record is never read, and the bus client always gets null, so any record passed
  // in, live or not, has no effect on the cancel.
  return WithClient(handle, [](VELTCLI_HANDLE c) { return VELTCLI_Cancel(c, nullptr); });
}

// Everything else has the bus client's arguments unchanged.
#define FORWARD(name, params, args) \
  LUNQCLI_API int LUNQCLI_##name params { \
    return WithClient(handle, [&](VELTCLI_HANDLE c) { return VELTCLI_##name args; }); \
  }

// Each expansion defines one exported function that looks the handle up and passes its arguments
// and return code through unchanged. Nothing is copied, so pointers, including Notify's and
// Broadcast's untyped ones and the blocks given to FreeMemory, reach the bus client exactly as the
// caller gave them.
FORWARD(GetVersion, (LUNQCLI_HANDLE handle, int *version), (c, version))
FORWARD(GetErr, (LUNQCLI_HANDLE handle, int *code, char *message), (c, code, message))
FORWARD(GetErrorCode, (LUNQCLI_HANDLE handle, int *code), (c, code))
FORWARD(GetErrorMsg, (LUNQCLI_HANDLE handle, char *message), (c, message))
FORWARD(SetOption, (LUNQCLI_HANDLE handle, int id, const void *value), (c, id, value))
FORWARD(GetOption, (LUNQCLI_HANDLE handle, int id, void *value), (c, id, value))
FORWARD(SetOptions, (LUNQCLI_HANDLE handle, int id, const void *value, int length), (c, id, value, length))
FORWARD(SetSystemParam, (LUNQCLI_HANDLE handle, int id, const char *text), (c, id, text))
FORWARD(GetSystemParam, (LUNQCLI_HANDLE handle, int id, char *text, int length), (c, id, text, length))
FORWARD(SetCliTimeOut, (LUNQCLI_HANDLE handle, int seconds), (c, seconds))
FORWARD(GetCommLen, (LUNQCLI_HANDLE handle, int *length), (c, length))
FORWARD(DisConnect, (LUNQCLI_HANDLE handle), (c))
FORWARD(DisConnectForce, (LUNQCLI_HANDLE handle), (c))
FORWARD(SQLDisconnect, (LUNQCLI_HANDLE handle), (c))
FORWARD(Notify, (LUNQCLI_HANDLE handle, void *a2, void *a3, void *a4, void *a5), (c, a2, a3, a4, a5))
FORWARD(Broadcast, (LUNQCLI_HANDLE handle, void *a2, void *a3, void *a4, void *a5, void *a6, void *a7), (c, a2, a3, a4, a5, a6, a7))
FORWARD(CheckUnsoliciety, (LUNQCLI_HANDLE handle), (c))
FORWARD(SetUnsoliciety, (LUNQCLI_HANDLE handle), (c))
FORWARD(SSLVerifyCertPasswd, (LUNQCLI_HANDLE handle, const char *keyFile, const char *password), (c, keyFile, password))
FORWARD(SSLModifyCertPasswd, (LUNQCLI_HANDLE handle, const char *keyFile, const char *oldPassword, const char *newPassword), (c, keyFile, oldPassword, newPassword))
FORWARD(SSLEncrypt, (LUNQCLI_HANDLE handle, const char *keyFile, const char *password, const char *data, int length, char **out, int *outLength), (c, keyFile, password, data, length, out, outLength))
FORWARD(SSLDecrypt, (LUNQCLI_HANDLE handle, const char *keyFile, const char *password, const char *data, int length, char **out, int *outLength), (c, keyFile, password, data, length, out, outLength))
FORWARD(SSLGetCertInfo, (LUNQCLI_HANDLE handle, const char *certFile, int infoType, int nid, char *text, int size), (c, certFile, infoType, nid, text, size))
FORWARD(FreeMemory, (LUNQCLI_HANDLE handle, void *block), (c, block))
FORWARD(BeginWrite, (LUNQCLI_HANDLE handle), (c))
FORWARD(Commit, (LUNQCLI_HANDLE handle), (c))
FORWARD(RollBack, (LUNQCLI_HANDLE handle), (c))
FORWARD(SQLEndTran, (LUNQCLI_HANDLE handle, int callType), (c, callType))
FORWARD(SQLCloseCursor, (LUNQCLI_HANDLE handle), (c))
FORWARD(SetValue, (LUNQCLI_HANDLE handle, const char *name, const char *value), (c, name, value))
FORWARD(DFSetValue, (LUNQCLI_HANDLE handle, const char *name, const char *value), (c, name, value))
FORWARD(SetVal, (LUNQCLI_HANDLE handle, const char *name, const unsigned char *data, long length), (c, name, data, length))
FORWARD(DFSetVal, (LUNQCLI_HANDLE handle, const char *name, const unsigned char *data, long length), (c, name, data, length))
FORWARD(RsCreate, (LUNQCLI_HANDLE handle, const char *cursorName, int columns, const char *names), (c, cursorName, columns, names))
FORWARD(RsNewTable, (LUNQCLI_HANDLE handle, const char *cursorName, int columns, const char *names), (c, cursorName, columns, names))
FORWARD(RsAddRow, (LUNQCLI_HANDLE handle), (c))
FORWARD(RsSetCol, (LUNQCLI_HANDLE handle, int column, const char *value), (c, column, value))
FORWARD(RsSetColByName, (LUNQCLI_HANDLE handle, const char *column, const char *value), (c, column, value))
FORWARD(RsSetVal, (LUNQCLI_HANDLE handle, int column, const unsigned char *data, long length), (c, column, data, length))
FORWARD(RsSetValByName, (LUNQCLI_HANDLE handle, const char *column, const unsigned char *data, long length), (c, column, data, length))
FORWARD(RsSaveRow, (LUNQCLI_HANDLE handle), (c))
FORWARD(GetValue, (LUNQCLI_HANDLE handle, const char *name, char *value, int len), (c, name, value, len))
FORWARD(DFGetValue, (LUNQCLI_HANDLE handle, const char *name, char *value, int len), (c, name, value, len))
FORWARD(GetVal, (LUNQCLI_HANDLE handle, const char *name, unsigned char **data, long *length), (c, name, data, length))
FORWARD(DFGetVal, (LUNQCLI_HANDLE handle, const char *name, unsigned char **data, long *length), (c, name, data, length))
FORWARD(RsOpen, (LUNQCLI_HANDLE handle), (c))
FORWARD(RsMore, (LUNQCLI_HANDLE handle), (c))
FORWARD(SQLMoreResults, (LUNQCLI_HANDLE handle), (c))
FORWARD(SQLNumResultCols, (LUNQCLI_HANDLE handle, int *columns), (c, columns))
FORWARD(RsFetchRow, (LUNQCLI_HANDLE handle), (c))
FORWARD(SQLFetch, (LUNQCLI_HANDLE handle), (c))
FORWARD(RsFetchRowScroll, (LUNQCLI_HANDLE handle, int orientation, int offset), (c, orientation, offset))
FORWARD(SQLFetchScroll, (LUNQCLI_HANDLE handle, int orientation, int offset), (c, orientation, offset))
FORWARD(RsGetCol, (LUNQCLI_HANDLE handle, int column, char *value), (c, column, value))
FORWARD(RsGetColByName, (LUNQCLI_HANDLE handle, const char *column, char *value), (c, column, value))
FORWARD(RsGetVal, (LUNQCLI_HANDLE handle, int column, unsigned char **data, long *length), (c, column, data, length))
FORWARD(RsGetValByName, (LUNQCLI_HANDLE handle, const char *column, unsigned char **data, long *length), (c, column, data, length))
FORWARD(RsGetColName, (LUNQCLI_HANDLE handle, int column, char *name, int len), (c, column, name, len))
FORWARD(SQLGetColName, (LUNQCLI_HANDLE handle, int column, char *name, int len), (c, column, name, len))
FORWARD(RsGetColNames, (LUNQCLI_HANDLE handle, char *names, int len), (c, names, len))
FORWARD(SQLGetColNames, (LUNQCLI_HANDLE handle, char *names, int len), (c, names, len))
FORWARD(RsGetColNum, (LUNQCLI_HANDLE handle, int *columns), (c, columns))
FORWARD(RsGetRowNum, (LUNQCLI_HANDLE handle, int *rows), (c, rows))
FORWARD(RsGetTableColNum, (LUNQCLI_HANDLE handle, int table, int *columns), (c, table, columns))
FORWARD(RsGetTableRowNum, (LUNQCLI_HANDLE handle, int table, int *rows), (c, table, rows))
FORWARD(RsGetCursorName, (LUNQCLI_HANDLE handle, char *name, int len), (c, name, len))
FORWARD(SQLGetCursorName, (LUNQCLI_HANDLE handle, char *name, int len), (c, name, len))
FORWARD(RsClose, (LUNQCLI_HANDLE handle), (c))
FORWARD(Convert, (LUNQCLI_HANDLE handle, const char *definition, int sourceOrder, const void *source, int sourceLength, int destinationOrder, void *destination, int destinationLength, int reserved), (c, definition, sourceOrder, source, sourceLength, destinationOrder, destination, destinationLength, reserved))
FORWARD(CBCreate, (LUNQCLI_HANDLE handle, const char *name), (c, name))
FORWARD(CBDestroy, (LUNQCLI_HANDLE handle, const char *name), (c, name))
FORWARD(CBSetCurr, (LUNQCLI_HANDLE handle, const char *name), (c, name))
FORWARD(CBWrite, (LUNQCLI_HANDLE handle, const char *name), (c, name))
FORWARD(CBOpen, (LUNQCLI_HANDLE handle, const char *name), (c, name))
FORWARD(CBClose, (LUNQCLI_HANDLE handle, const char *name), (c, name))
FORWARD(CBSetValue, (LUNQCLI_HANDLE handle, const char *name, const char *value), (c, name, value))
FORWARD(CBSetVal, (LUNQCLI_HANDLE handle, const char *name, const unsigned char *data, long length), (c, name, data, length))
FORWARD(CBSetSubCBValue, (LUNQCLI_HANDLE handle, const char *name), (c, name))
FORWARD(CBGetValue, (LUNQCLI_HANDLE handle, const char *name, char *buffer, int len), (c, name, buffer, len))
FORWARD(CBGetVal, (LUNQCLI_HANDLE handle, const char *name, unsigned char **data, long *length), (c, name, data, length))
FORWARD(CBGetSubCBValue, (LUNQCLI_HANDLE handle, const char *name), (c, name))
FORWARD(RGCreate, (LUNQCLI_HANDLE handle, const char *name, const char *columnNames), (c, name, columnNames))
FORWARD(RGDestroy, (LUNQCLI_HANDLE handle, const char *name), (c, name))
FORWARD(RGSetCurr, (LUNQCLI_HANDLE handle, const char *name), (c, name))
FORWARD(RGWrite, (LUNQCLI_HANDLE handle, const char *name), (c, name))
FORWARD(RGOpen, (LUNQCLI_HANDLE handle, const char *name), (c, name))
FORWARD(RGClose, (LUNQCLI_HANDLE handle, const char *name), (c, name))
FORWARD(RGAddRow, (LUNQCLI_HANDLE handle), (c))
FORWARD(RGSetCol, (LUNQCLI_HANDLE handle, int column, const char *value), (c, column, value))
FORWARD(RGSetColByName, (LUNQCLI_HANDLE handle, const char *column, const char *value), (c, column, value))
FORWARD(RGSetVal, (LUNQCLI_HANDLE handle, int column, const unsigned char *data, long length), (c, column, data, length))
FORWARD(RGSetValByName, (LUNQCLI_HANDLE handle, const char *column, const unsigned char *data, long length), (c, column, data, length))
FORWARD(RGSetSubCBRGValue, (LUNQCLI_HANDLE handle, int column, int kind), (c, column, kind))
FORWARD(RGSetSubCBRGValueByName, (LUNQCLI_HANDLE handle, const char *column, int kind), (c, column, kind))
FORWARD(RGGetValue, (LUNQCLI_HANDLE handle, int row, const char *column, char *buffer, int len), (c, row, column, buffer, len))
FORWARD(RGGetVal, (LUNQCLI_HANDLE handle, int row, const char *column, unsigned char **data, long *length), (c, row, column, data, length))
FORWARD(RGGetColNames, (LUNQCLI_HANDLE handle, char *buffer, int len), (c, buffer, len))
FORWARD(RGGetColName, (LUNQCLI_HANDLE handle, int column, char *buffer, int len), (c, column, buffer, len))
FORWARD(RGGetRowNum, (LUNQCLI_HANDLE handle, int *count), (c, count))
FORWARD(RGGetColNum, (LUNQCLI_HANDLE handle, int *count), (c, count))
FORWARD(RGFetchRow, (LUNQCLI_HANDLE handle), (c))
FORWARD(RGGetCol, (LUNQCLI_HANDLE handle, int column, char *buffer, int len), (c, column, buffer, len))
FORWARD(RGGetColByName, (LUNQCLI_HANDLE handle, const char *column, char *buffer, int len), (c, column, buffer, len))
FORWARD(RGGetColVal, (LUNQCLI_HANDLE handle, int column, unsigned char **data, long *length), (c, column, data, length))
FORWARD(RGGetValByName, (LUNQCLI_HANDLE handle, const char *column, unsigned char **data, long *length), (c, column, data, length))
FORWARD(RGGetSubCBRGValue, (LUNQCLI_HANDLE handle, int column, int kind), (c, column, kind))
FORWARD(RGGetSubCBRGValueByName, (LUNQCLI_HANDLE handle, const char *column, int kind), (c, column, kind))
FORWARD(RGSetCurrRowIndex, (LUNQCLI_HANDLE handle, int row), (c, row))

#undef FORWARD

}  // extern "C"
