// Memory exhaustion through lunqcli: each allocation made on the caller's thread along a whole
// publish/subscribe session (handles, connects, subscribe, register, publish, receive,
// unsubscribe, exit) is failed in turn. The step that meets the refusal answers a failure code
// (1 for lunqcli's own memory), the steps before it succeed, no exception leaves a function,
// nothing reported as success is wrong, and once memory is back everything works again and no
// subscription, receiver thread or handle is left behind. The ASan build checks for leaks.
#include <dirent.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "emulator_fixture.h"
#include "failing_new.h"
#include "lunqcli.h"

namespace {

int ThreadCount() {
  int n = 0;
  if (DIR* d = opendir("/proc/self/task")) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') ++n;
    closedir(d);
  }
  return n;
}

// The steps of one session. The step numbered `armed` runs with its n-th allocation failed;
// the first failing step ends the session, with its name and code.
struct Outcome {
  std::string step;
  int code = 0;
  bool refused = false;   // the armed step reached its n-th allocation
};

constexpr int kSteps = 14;

class LunqcliAllocation : public velt::testing::EmulatorTest {
 protected:
  tagLUNQConnectOption Entry() {
    tagLUNQConnectOption e;
    std::memcpy(&e, &entry(), sizeof e);
    return e;
  }

  Outcome Session(int armed, int n, const std::string& text) {
    LUNQCLI_HANDLE sub = 0, pub = 0;
    Outcome o;
    Steps(sub, pub, text, armed, n, o);
    if (sub != 0) LUNQCLI_Exit(sub);
    if (pub != 0) LUNQCLI_Exit(pub);
    return o;
  }

  void Steps(LUNQCLI_HANDLE& sub, LUNQCLI_HANDLE& pub, const std::string& text, int armed, int n, Outcome& o) {
    int index = 0;
    int rc = 0;
#define STEP(name, call)                                            \
  do {                                                              \
    const bool arm = ++index == armed;                              \
    if (arm) velt::testing::FailNthAllocation(n);                   \
    rc = (call);                                                    \
    if (arm) o.refused = velt::testing::DisarmAllocation();         \
    if (rc != 0) {                                                  \
      o.step = name;                                                \
      o.code = rc;                                                  \
      return;                                                       \
    }                                                               \
  } while (false)
    STEP("init", LUNQCLI_Init(&sub));
    STEP("init", LUNQCLI_Init(&pub));
    STEP("option", LUNQCLI_SetConnectOption(sub, Entry()));
    STEP("option", LUNQCLI_SetConnectOption(pub, Entry()));
    STEP("connect", LUNQCLI_ConnectServer(sub, "main", "carol", "pw"));
    STEP("connect", LUNQCLI_ConnectServer(pub, "main", "alice", "pw"));
    tagLUNQAsyncCall s{}, p{};
    s.nExpiry = p.nExpiry = 10;
    // A topic of its own per session: what a refused session left at the platform stays there.
    const std::string topic = "alloc." + std::to_string(++sessions_);
    STEP("subscribe", LUNQCLI_Subscribe(sub, &s, "carol", topic.c_str()));
    EXPECT_EQ(std::strlen(s.szMsgId), 24u) << "a subscribe that succeeded filled the record";
    STEP("register", LUNQCLI_RegisterPublisher(pub, &p, "alice"));
    STEP("publish", LUNQCLI_Publish(pub, &p, topic.c_str(), text.data(), static_cast<int>(text.size())));
    char buffer[256];
    STEP("receive", LUNQCLI_ReceivePublication(sub, &s, buffer, sizeof buffer));
    EXPECT_EQ(std::string(buffer), text) << "a receive that succeeded handed out the publication";
    STEP("unsubscribe", LUNQCLI_Unsubscribe(sub, &s));
    STEP("deregister", LUNQCLI_DeregisterPublisher(pub, &p));
    STEP("exit", LUNQCLI_Exit(sub));
    sub = 0;
    STEP("exit", LUNQCLI_Exit(pub));
    pub = 0;
#undef STEP
  }

 private:
  int sessions_ = 0;
};

TEST_F(LunqcliAllocation, EveryRefusalIsReportedAndNothingStays) {
  ASSERT_TRUE(Session(0, 0, "warm-up").step.empty());   // the emulator's and the libraries' first use
  const int threads = ThreadCount();
  std::set<std::string> steps;
  int refusals = 0;
  for (int armed = 1; armed <= kSteps; ++armed) {
    for (int n = 1; n < 1000; ++n) {
      SCOPED_TRACE("step " + std::to_string(armed) + ", allocation " + std::to_string(n));
      const Outcome o = Session(armed, n, "publication " + std::to_string(n));
      if (!o.refused) {
        EXPECT_TRUE(o.step.empty()) << o.step << " failed with " << o.code << " without a refusal";
        break;
      }
      ++refusals;
      EXPECT_EQ(ThreadCount(), threads) << "no receiver outlives its handle (" << o.step << ")";
      if (o.step.empty()) continue;   // a refusal the libraries absorbed
      steps.insert(o.step);
      // lunqcli's own refusals answer 1; the bus client's answer its memory codes
      // (docs/veltcli.md), never one that blames the caller.
      EXPECT_NE(o.code, LUNQCLI_E_HANDLE) << o.step;
      EXPECT_NE(o.code, LUNQCLI_E_RECORD) << o.step;
      EXPECT_NE(o.code, LUNQCLI_E_ARGUMENT) << o.step;
      if (o.step == "init" || o.step == "register" || o.step == "deregister" || o.step == "receive") {
        EXPECT_EQ(o.code, 1) << o.step;
      }
    }
  }
  std::printf("%d allocations refused in turn; failing steps:", refusals);
  for (const std::string& s : steps) std::printf(" %s", s.c_str());
  std::printf("\n");
  for (const char* s : {"init", "connect", "subscribe", "register", "publish", "unsubscribe"})
    EXPECT_EQ(steps.count(s), 1u) << s << " never met a refusal";
  EXPECT_TRUE(Session(0, 0, "after").step.empty()) << "everything works once memory is back";
  EXPECT_EQ(ThreadCount(), threads);
}

}  // namespace
