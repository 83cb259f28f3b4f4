// Publish and subscribe through lunqcli against the in-process emulator: publications arrive in
// order on every subscriber of the topic (inline and fetched ones), the buffer bound holds, an
// unsubscribe stops delivery, and records and handles that name nothing are refused.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "emulator_fixture.h"
#include "lunqcli.h"

namespace {

// Fixture on the emulator: its helpers give each test connected handles, zeroed call records, and
// publish and receive in terms of std::string.
class LunqcliPubSub : public velt::testing::EmulatorTest {
 protected:
  // Copies the fixture's connect entry into the new handle and connects to server entry "main" as
  // `user` with password "pw". Failures are recorded with EXPECT, so a handle is returned either
  // way. This connect supplies the credentials a later subscription's own connection uses.
  LUNQCLI_HANDLE Connected(const char* user) {
    LUNQCLI_HANDLE h = 0;
    EXPECT_EQ(LUNQCLI_Init(&h), 0);
    tagLUNQConnectOption e;
    std::memcpy(&e, &entry(), sizeof e);
    EXPECT_EQ(LUNQCLI_SetConnectOption(h, e), 0);
    EXPECT_EQ(LUNQCLI_ConnectServer(h, "main", user, "pw"), 0);
    return h;
  }
  // Every field is zeroed, so szId and szMsgId start empty and the record names nothing; only
  // nExpiry, the wait a receive on it uses, is set.
  static tagLUNQAsyncCall Record(int expiry) {
    tagLUNQAsyncCall r;
    std::memset(&r, 0, sizeof r);
    r.nExpiry = expiry;
    return r;
  }
  // Passes the string's bytes and size, so an empty string publishes zero bytes with no
  // terminator.
  static int Publish(LUNQCLI_HANDLE h, tagLUNQAsyncCall& r, const char* topic, const std::string& text) {
    return LUNQCLI_Publish(h, &r, topic, text.data(), static_cast<int>(text.size()));
  }
  // The next publication, or the code as text.
  static std::string Receive(LUNQCLI_HANDLE h, tagLUNQAsyncCall& r, int size = 32000) {
    // The buffer is pre-filled with 0x7f, so strlen stops only at a zero the call wrote. The
    // default size of 32000 is above the 20000-byte publication of the first test.
    std::string buffer(static_cast<std::size_t>(size), '\x7f');
    const int rc = LUNQCLI_ReceivePublication(h, &r, buffer.data(), size);
    if (rc != 0) return "code " + std::to_string(rc);
    return buffer.substr(0, std::strlen(buffer.c_str()));
  }
};

// Two subscribers on "quotes" and one registered publisher. Both subscribers get the three
// "quotes" publications in publish order, including the empty one and the 20000-byte one, and
// neither gets the "news" one.
TEST_F(LunqcliPubSub, PublicationsReachEverySubscriberInOrder) {
  const LUNQCLI_HANDLE carol = Connected("carol");
  const LUNQCLI_HANDLE dave = Connected("dave");
  const LUNQCLI_HANDLE alice = Connected("alice");
  tagLUNQAsyncCall c = Record(10), d = Record(10), a = Record(10);
  ASSERT_EQ(LUNQCLI_Subscribe(carol, &c, "carol", "quotes"), 0);
  ASSERT_EQ(LUNQCLI_Subscribe(dave, &d, "dave", "quotes"), 0);
  // Subscribe fills the record with a szId starting with 'S', a 24-character szMsgId and the
  // server entry as szCorrId. The two subscriptions get different szMsgId values.
  EXPECT_EQ(c.szId[0], 'S');
  EXPECT_EQ(std::strlen(c.szMsgId), 24u);
  EXPECT_STREQ(c.szCorrId, "main");
  EXPECT_GT(static_cast<long long>(c.tTimeStamp), 0);   // packed: a copy, not a reference
  EXPECT_STRNE(c.szMsgId, d.szMsgId);

  ASSERT_EQ(LUNQCLI_RegisterPublisher(alice, &a, "alice"), 0);
  // A publisher registration writes the same value into szId and szMsgId.
  EXPECT_STREQ(a.szId, a.szMsgId);
  const std::string large(20000, 'q');   // above what the platform sends inline: fetched
  ASSERT_EQ(Publish(alice, a, "quotes", "price=9.52&lot=100"), 0);
  ASSERT_EQ(Publish(alice, a, "quotes", ""), 0);
  ASSERT_EQ(Publish(alice, a, "quotes", large), 0);
  ASSERT_EQ(Publish(alice, a, "news", "not subscribed"), 0);

  // Each subscriber drains its queue in order. After the three publications, nExpiry is cut to 1
  // so the fourth receive returns 2033 quickly, which also shows that the "news" text was never
  // queued.
  for (auto [h, r] : {std::pair{carol, &c}, std::pair{dave, &d}}) {
    EXPECT_EQ(Receive(h, *r), "price=9.52&lot=100");
    EXPECT_EQ(Receive(h, *r), "");
    EXPECT_EQ(Receive(h, *r), large);
    r->nExpiry = 1;
    EXPECT_EQ(Receive(h, *r), "code 2033");
  }
  // Subscriptions and the registration are ended before the handles are released.
  EXPECT_EQ(LUNQCLI_Unsubscribe(carol, &c), 0);
  EXPECT_EQ(LUNQCLI_Unsubscribe(dave, &d), 0);
  EXPECT_EQ(LUNQCLI_DeregisterPublisher(alice, &a), 0);
  for (LUNQCLI_HANDLE h : {carol, dave, alice}) EXPECT_EQ(LUNQCLI_Exit(h), 0);
}

// A receive whose buffer cannot hold the text plus its terminator returns -3004 and leaves the
// publication queued, so a retry with more room gets it.
TEST_F(LunqcliPubSub, APublicationLongerThanTheBufferWaitsForALargerOne) {
  const LUNQCLI_HANDLE sub = Connected("carol");
  const LUNQCLI_HANDLE pub = Connected("alice");
  tagLUNQAsyncCall s = Record(10), p = Record(10);
  ASSERT_EQ(LUNQCLI_Subscribe(sub, &s, "carol", "sized"), 0);
  ASSERT_EQ(Publish(pub, p, "sized", "0123456789"), 0);   // no registration: no publisher user id
  ASSERT_EQ(Publish(pub, p, "sized", "next"), 0);
  EXPECT_EQ(Receive(sub, s, 10), "code -3004");   // ten bytes and a terminator need eleven
  // This is the same publication the refused receive left in place; the next one follows it.
  EXPECT_EQ(Receive(sub, s, 11), "0123456789");
  // Five bytes hold "next" exactly: four characters plus the terminator.
  EXPECT_EQ(Receive(sub, s, 5), "next");
  EXPECT_EQ(LUNQCLI_Exit(sub), 0);   // ends the subscription with the handle
  EXPECT_EQ(LUNQCLI_Exit(pub), 0);
}

// Subscribing again on the same handle, user and topic returns the existing subscription.
// Publications made while unsubscribed are not delivered to a later subscription.
TEST_F(LunqcliPubSub, UnsubscribeStopsDelivery) {
  const LUNQCLI_HANDLE sub = Connected("carol");
  const LUNQCLI_HANDLE pub = Connected("alice");
  tagLUNQAsyncCall s = Record(10), p = Record(10);
  ASSERT_EQ(LUNQCLI_Subscribe(sub, &s, "carol", "quotes"), 0);
  tagLUNQAsyncCall again = Record(10);
  ASSERT_EQ(LUNQCLI_Subscribe(sub, &again, "carol", "quotes"), 0);   // the same subscription
  EXPECT_STREQ(again.szId, s.szId);
  ASSERT_EQ(Publish(pub, p, "quotes", "before"), 0);
  EXPECT_EQ(Receive(sub, s), "before");

  ASSERT_EQ(LUNQCLI_Unsubscribe(sub, &s), 0);
  // After the unsubscribe, a receive on the old record returns -3002, and a second Unsubscribe on
  // it returns LUNQCLI_E_RECORD.
  EXPECT_EQ(Receive(sub, s), "code -3002");
  EXPECT_EQ(LUNQCLI_Unsubscribe(sub, &s), LUNQCLI_E_RECORD);
  // This publication falls between the unsubscribe and the new subscribe.
  ASSERT_EQ(Publish(pub, p, "quotes", "while away"), 0);

  tagLUNQAsyncCall back = Record(10);
  ASSERT_EQ(LUNQCLI_Subscribe(sub, &back, "carol", "quotes"), 0);
  // The new subscription gets a new szId.
  EXPECT_STRNE(back.szId, s.szId);
  ASSERT_EQ(Publish(pub, p, "quotes", "after"), 0);
  EXPECT_EQ(Receive(sub, back), "after");   // not "while away"
  back.nExpiry = 1;
  // The queue is now empty: "while away" is not waiting behind "after".
  EXPECT_EQ(Receive(sub, back), "code 2033");
  EXPECT_EQ(LUNQCLI_Exit(sub), 0);
  EXPECT_EQ(LUNQCLI_Exit(pub), 0);
}

// Records belong to the handle that filled them, bad arguments return their own codes, and a
// handle released by Exit is refused on every call.
TEST_F(LunqcliPubSub, RefusesWhatNamesNothing) {
  const LUNQCLI_HANDLE sub = Connected("carol");
  const LUNQCLI_HANDLE other = Connected("dave");
  tagLUNQAsyncCall s = Record(10);
  ASSERT_EQ(LUNQCLI_Subscribe(sub, &s, "carol", "quotes"), 0);
  char buffer[16];

  // A record belongs to the handle that filled it.
  EXPECT_EQ(LUNQCLI_ReceivePublication(other, &s, buffer, sizeof buffer), LUNQCLI_E_RECORD);
  EXPECT_EQ(LUNQCLI_Unsubscribe(other, &s), LUNQCLI_E_RECORD);
  tagLUNQAsyncCall p = Record(10);
  ASSERT_EQ(LUNQCLI_RegisterPublisher(sub, &p, "carol"), 0);
  // `p` was filled by the registration on `sub`, so publishing through `other` is refused.
  EXPECT_EQ(Publish(other, p, "quotes", "x"), LUNQCLI_E_RECORD);
  EXPECT_EQ(LUNQCLI_DeregisterPublisher(other, &p), LUNQCLI_E_RECORD);
  EXPECT_EQ(LUNQCLI_DeregisterPublisher(sub, &p), 0);
  // The first deregistration removed the registration, so a second one finds nothing.
  EXPECT_EQ(LUNQCLI_DeregisterPublisher(sub, &p), LUNQCLI_E_RECORD);
  EXPECT_EQ(Publish(sub, p, "quotes", "x"), LUNQCLI_E_RECORD);   // a deregistered publisher

  struct Case {
    const char* what;
    int got, want;
  };
  tagLUNQAsyncCall fresh = Record(10);
  // Every call in the table runs while the array is initialised, in order, before any check. Each
  // call on `fresh` is expected to fail, so `fresh` still names nothing for the later calls below.
  const Case cases[] = {
      {"receive, null record", LUNQCLI_ReceivePublication(sub, nullptr, buffer, sizeof buffer), LUNQCLI_E_RECORD},
      {"receive, null buffer", LUNQCLI_ReceivePublication(sub, &s, nullptr, 16), LUNQCLI_E_ARGUMENT},
      {"receive, no room", LUNQCLI_ReceivePublication(sub, &s, buffer, 0), LUNQCLI_E_ARGUMENT},
      {"receive, never subscribed", LUNQCLI_ReceivePublication(sub, &fresh, buffer, sizeof buffer), LUNQCLI_E_RECORD},
      {"subscribe, no topic", LUNQCLI_Subscribe(sub, &fresh, "carol", ""), -109},
      {"subscribe, no user", LUNQCLI_Subscribe(sub, &fresh, nullptr, "quotes"), -106},
      {"subscribe, null record", LUNQCLI_Subscribe(sub, nullptr, "carol", "quotes"), LUNQCLI_E_RECORD},
      {"register, no user", LUNQCLI_RegisterPublisher(sub, &fresh, ""), -106},
      {"publish, negative length", LUNQCLI_Publish(sub, &fresh, "quotes", "x", -1), LUNQCLI_E_ARGUMENT},
      {"publish, null data", LUNQCLI_Publish(sub, &fresh, "quotes", nullptr, 3), LUNQCLI_E_ARGUMENT},
      {"publish, no topic", LUNQCLI_Publish(sub, &fresh, "", "x", 1), -109},
      {"unsubscribe, null record", LUNQCLI_Unsubscribe(sub, nullptr), LUNQCLI_E_RECORD},
  };
  // The case's description goes with a failure, so the report names the case.
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;

  // A handle that never connected has no credentials for a subscription's connection.
  LUNQCLI_HANDLE idle = 0;
  ASSERT_EQ(LUNQCLI_Init(&idle), 0);
  EXPECT_EQ(LUNQCLI_Subscribe(idle, &fresh, "carol", "quotes"), 105);

  // Stale handles are refused before anything else is read.
  ASSERT_EQ(LUNQCLI_Exit(sub), 0);
  ASSERT_EQ(LUNQCLI_Exit(idle), 0);
  // The records `s` and `p` were valid before the Exit, yet every call now returns
  // LUNQCLI_E_HANDLE.
  EXPECT_EQ(LUNQCLI_Subscribe(sub, &fresh, "carol", "quotes"), LUNQCLI_E_HANDLE);
  EXPECT_EQ(LUNQCLI_ReceivePublication(sub, &s, buffer, sizeof buffer), LUNQCLI_E_HANDLE);
  EXPECT_EQ(LUNQCLI_Unsubscribe(sub, &s), LUNQCLI_E_HANDLE);
  EXPECT_EQ(LUNQCLI_RegisterPublisher(sub, &fresh, "carol"), LUNQCLI_E_HANDLE);
  EXPECT_EQ(LUNQCLI_DeregisterPublisher(sub, &p), LUNQCLI_E_HANDLE);
  EXPECT_EQ(Publish(sub, fresh, "quotes", "x"), LUNQCLI_E_HANDLE);
  // `other` is the last handle still open.
  EXPECT_EQ(LUNQCLI_Exit(other), 0);
}

}  // namespace
