// Memory exhaustion through SvcGate_Call: each allocation on the caller's thread (svcgate's item
// lists, lunqcli, the bus client below) is failed in turn. A call either succeeds with the whole
// answer or fails with an empty area and nothing written past it: svcgate's own refusals answer
// SVCGATE_E_MEMORY, the layers below their memory codes. The handle works again afterwards; the
// ASan build checks for leaks.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "emulator_fixture.h"
#include "failing_new.h"
#include "lunqcli.h"
#include "svcgate.h"

namespace {

constexpr std::size_t kArea = SVCGATE_ANSWER_MAX + 1;

class SvcGateAllocation : public velt::testing::EmulatorTest {
 protected:
  void SetUp() override {
    EmulatorTest::SetUp();
    emulator().Register("items", [](const veltemu::Request& r, veltemu::Answer& a) {
      std::vector<std::string> names, cells;
      for (const auto& v : r.values()) {
        if (v.name.empty() || v.name[0] == '_') continue;
        names.push_back(v.name);
        cells.push_back(v.value);
      }
      a.BeginTable("items", names);
      a.AddRow(cells);
    });
  }
};

TEST_F(SvcGateAllocation, EveryRefusalGivesAMemoryCodeAndAnEmptyArea) {
  LUNQCLI_HANDLE h = 0;
  ASSERT_EQ(LUNQCLI_Init(&h), 0);
  tagLUNQConnectOption e;
  std::memcpy(&e, &entry(), sizeof e);
  ASSERT_EQ(LUNQCLI_SetConnectOption(h, e), 0);
  ASSERT_EQ(LUNQCLI_ConnectServer(h, "main", "tester", "pw"), 0);
  // Names and values long enough that no string of them fits the small-string buffer.
  const std::string request = "FIRST_ITEM_NAME:first value of the request,SECOND_ITEM_NAME:second value of the request,"
                              "THIRD_ITEM_NAME:" + std::string(300, 'v');
  const std::string expected = request;
  std::vector<char> area(kArea + 16, '#');
  ASSERT_EQ(SvcGate_Call(h, "items", request.c_str(), area.data()), 0);
  ASSERT_EQ(std::string(area.data()), expected);

  std::map<int, int> codes;   // code -> how often
  int refusals = 0;
  for (int n = 1; n < 5000; ++n) {
    SCOPED_TRACE("allocation " + std::to_string(n));
    std::fill(area.begin(), area.end(), '#');
    velt::testing::FailNthAllocation(n);
    const int rc = SvcGate_Call(h, "items", request.c_str(), area.data());
    const bool refused = velt::testing::DisarmAllocation();
    for (std::size_t i = kArea; i < area.size(); ++i) ASSERT_EQ(area[i], '#') << "written past the area";
    if (!refused) {
      EXPECT_EQ(rc, 0);
      EXPECT_EQ(std::string(area.data()), expected);
      break;
    }
    ++refusals;
    if (rc == 0) {
      EXPECT_EQ(std::string(area.data()), expected) << "a success despite a refusal is a whole one";
    } else {
      ++codes[rc];
      EXPECT_EQ(area[0], '\0') << "code " << rc;
      // svcgate's own code, or the memory codes of the layers below (the bus client's 1, the
      // queue library's 2071); never one that blames the request or the answer.
      EXPECT_TRUE(rc == SVCGATE_E_MEMORY || rc == 1 || rc == 2071) << "code " << rc;
    }
    ASSERT_EQ(SvcGate_Call(h, "items", request.c_str(), area.data()), 0) << "the handle recovers";
    EXPECT_EQ(std::string(area.data()), expected);
  }
  std::printf("%d allocations refused in turn; codes:", refusals);
  for (const auto& [code, count] : codes) std::printf(" %d x%d", code, count);
  std::printf("\n");
  EXPECT_GE(codes[SVCGATE_E_MEMORY], 3) << "request items, answer items, the answer text";
  EXPECT_EQ(LUNQCLI_Exit(h), 0);
}

}  // namespace
