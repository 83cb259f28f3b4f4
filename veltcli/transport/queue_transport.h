// CQueueTransport: the session's way to the platform. It keeps the server list and options (the
// settings it derives from), picks an entry of a group at random, connects to the queue manager
// and opens the request and answer queues (or loads a transport plug-in), reconnects after a
// lost connection, and runs one exchange of packets per call (packet_exchange.cpp).
//
// Not thread-safe: it belongs to one session, used by one thread at a time. The message-id counter
// it opens is machine-wide and needs no lock.
#pragma once

#include <atomic>
#include <memory>

#include "transport/transport_settings.h"
#include "platform/named_counter.h"
#include "transport/call_block.h"
#include "wire/packet_header.h"
#include "transport/plugin_transport.h"
#include "transport/transport_area.h"
#include "transport/transport_codes.h"
#include "support/alloc_hook.h"
#include "support/random_source.h"

class CQueueTransport : public velt::TransportSettings {
 public:
  static constexpr int kNoHandle = -1;

  // Makes the client ids and reply tag (settings) and opens the message-id counter. The host's
  // rand() is left alone: candidate choice and message ids draw from the transport's own generator.
  CQueueTransport();
  ~CQueueTransport();
  CQueueTransport(const CQueueTransport&) = delete;
  CQueueTransport& operator=(const CQueueTransport&) = delete;

  // 0 connected; kConnectNoEntry (also after reading the configuration files), kConnectNoPick, a
  // queue reason code, kExchangeNoReason, or a plug-in code 1700-1706.
  int Connect(const char* server, const char* user, const char* password);
  // Always 0 in queue mode; 1712 when a plug-in's disconnect failed.
  int Disconnect();
  // One exchange (call modes 0, 1, 5): the answer status, or a failure code of the exchange
  // (transport_codes.h, the queue library's reason or a plug-in code).
  int Exchange(tagCallBlock& block);

  // Queue mode: all four handles valid; plug-in mode: a context present.
  bool ConnectionComplete() const noexcept;
  // Name of the current server entry (its first field in either layout).
  const char* CurrentEntryName() const noexcept;
  bool ReconnectPending() const noexcept { return reconnectPending_ != 0; }
  bool HasMessageIdCounter() const noexcept { return static_cast<bool>(counter_); }
  // From any thread: a receive blocked on the answer connection (or the next one) returns 2549.
  void InterruptReceive() noexcept;
  // Takes an interrupt no receive has taken, so it cannot end a later call; the owning thread only.
  void ClearInterrupt() noexcept;

  // The most text one answer part may join; lowered only by tests.
  std::size_t answerPartLimit = velt::kMaxAnswerPartBytes;

 private:
  bool IsCandidate(int slot, const char* server, bool byGroup) const noexcept;
  int CountCandidates(const char* server, bool byGroup) const noexcept;
  int CandidateSlot(const char* server, bool byGroup, int nth) const noexcept;
  int ConnectSlot(int index, const char* user, const char* password);
  int ConnectQueueSlot(int index, const char* user, const char* password);
  int ConnectOne(const tagVELTConnectOptionEx& entry, int& handle);
  int OpenQueue(int connection, const char* name, int& queue);
  void DisconnectQueues();
  int Reconnect();

  // Packet exchange (packet_exchange.cpp).
  int SendRequest(tagCallBlock& block, bool async);
  char* WholeRequest(const char (&header)[velt::wire::kHeaderBytes], const char* text, int length);
  int SendPackets(const velt::wire::PacketHeader& request, const char* text, int n, tagCallBlock& block, bool async);
  int PutPacket(int index, char* packet, int chunk, bool last, tagCallBlock& block, bool async);
  static std::unique_ptr<velt::platform::NamedCounter> OpenMessageIdCounter(int suffix) noexcept;
  bool NewMessageId(char (&id)[27]);
  int ReceiveAnswer(tagCallBlock& block, int mode);
  int ReceivePlugin(tagCallBlock& block);
  bool EnsurePacketArea() noexcept;
  int GetPacket(tagCallBlock& block, int mode, int waitSeconds, int& got, char (&receivedId)[25]);
  int CheckPacket(const velt::wire::PacketHeader& h, int got) const;
  void DecodeAnswer(tagCallBlock& block, int joined);
  bool UsesReplyTag(bool async) const noexcept;

  static constexpr int kEncryptedPasswordChars = 32;

  int reconnectPending_ = 0;
  velt::TransportArea request_;   // header and text in one piece: plug-in sends and the trace
  velt::TransportArea receive_;   // the answer part being joined
  int expectedSequence_ = 0;
  std::unique_ptr<velt::platform::NamedCounter> counter_;   // the message-id semaphore
  int nextCounterSuffix_ = 1;
  char connectedServer_[33] = {};
  char connectedUser_[33] = {};
  char connectedPassword_[33] = {};
  char encryptedPassword_[33] = {};
  int connection1_ = kNoHandle;
  int requestQueue_ = kNoHandle;
  int connection2_ = kNoHandle;
  int answerQueue_ = kNoHandle;
  std::atomic<int> interruptTarget_{kNoHandle};   // connection2_ as other threads may read it
  velt::PluginTransport plugin_;
  // One answer packet as got from the queue (also the reply area of RIMQ_PutEx); through the
  // allocation gate like every buffer of the call path.
  std::unique_ptr<char, decltype(&velt::Release)> packetArea_{nullptr, &velt::Release};
  velt::RandomSource random_;
};
