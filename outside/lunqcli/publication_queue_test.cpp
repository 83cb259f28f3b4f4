// The queue between a subscription's receiver and the caller: order, the size bound, waiting on
// both sides, closing, and the report of a lost publication.
#include "publication_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

namespace {

using velt::lunqcli::PublicationQueue;
using Clock = std::chrono::steady_clock;

TEST(PublicationQueue, HandsOutInOrderAndKeepsOneThatDoesNotFit) {
  PublicationQueue q(4);
  ASSERT_TRUE(q.Push("abcd"));
  // Capacity 4 is not reached, so neither push waits.
  ASSERT_TRUE(q.Push(""));
  char buffer[8];
  std::memset(buffer, 'x', sizeof buffer);
  EXPECT_EQ(q.Take(buffer, 4, 0), PublicationQueue::kTooLong);   // 4 bytes and a terminator need 5
  EXPECT_EQ(buffer[0], 'x');
  EXPECT_EQ(q.Take(buffer, 5, 0), 0);
  EXPECT_STREQ(buffer, "abcd");
  EXPECT_EQ(q.Take(buffer, 1, 0), 0);   // an empty text fits the terminator alone
  EXPECT_STREQ(buffer, "");
  // With a zero wait, an empty queue answers kNothing at once instead of blocking.
  EXPECT_EQ(q.Take(buffer, sizeof buffer, 0), PublicationQueue::kNothing);
}

TEST(PublicationQueue, FullQueueHoldsTheReceiverUntilThereIsRoom) {
  PublicationQueue q(1);
  ASSERT_TRUE(q.Push("first"));
  std::atomic<bool> pushed{false};
  std::thread receiver([&] {
    // Blocks inside Push, because "first" already fills the capacity of 1.
    q.Push("second");
    pushed = true;
  });
  // The sleep gives the receiver time to reach its wait; it shows only that no push finished
  // within 100 ms.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(pushed) << "a full queue must not take more";
  char buffer[16];
  ASSERT_EQ(q.Take(buffer, sizeof buffer, 0), 0);
  EXPECT_STREQ(buffer, "first");
  // The first Take's notify frees the receiver, and the 5-second wait covers the time it needs to
  // push "second".
  ASSERT_EQ(q.Take(buffer, sizeof buffer, 5), 0);
  EXPECT_STREQ(buffer, "second");
  receiver.join();
  EXPECT_TRUE(pushed);
}

TEST(PublicationQueue, CloseReleasesBothSides) {
  PublicationQueue q(1);
  ASSERT_TRUE(q.Push("kept"));
  bool accepted = true;
  // The queue is already full, so this Push waits until Close wakes it, then returns false.
  std::thread receiver([&] { accepted = q.Push("never"); });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  q.Close();
  receiver.join();
  EXPECT_FALSE(accepted);
  // Close is permanent: Push refuses at once, without checking for room.
  EXPECT_FALSE(q.Push("after"));

  PublicationQueue empty(1);
  std::thread closer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    empty.Close();
  });
  const auto start = Clock::now();
  char buffer[8];
  // Close cuts the 30-second wait short; with nothing queued and no loss, Take falls through to
  // kNothing.
  EXPECT_EQ(empty.Take(buffer, sizeof buffer, 30), PublicationQueue::kNothing);
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
  closer.join();
}

TEST(PublicationQueue, TakeWaitsForAnArrivalOrTheTimeOut) {
  PublicationQueue q(2);
  std::thread receiver([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    q.Push("late");
  });
  char buffer[8];
  EXPECT_EQ(q.Take(buffer, sizeof buffer, 10), 0);
  EXPECT_STREQ(buffer, "late");
  receiver.join();

  const auto start = Clock::now();
  EXPECT_EQ(q.Take(buffer, sizeof buffer, 1), PublicationQueue::kNothing);
  // With nothing pushed, the one-second wait runs out before Take returns.
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(900));
}

TEST(PublicationQueue, ALostPublicationIsReportedOnceBeforeTheRest) {
  PublicationQueue q(2);
  ASSERT_TRUE(q.Push("a"));
  q.NoteLost();
  char buffer[8];
  // The loss is reported before "a", although "a" arrived first; lost_ drops back to 0, so the
  // loss is not reported again.
  EXPECT_EQ(q.Take(buffer, sizeof buffer, 0), PublicationQueue::kLost);
  EXPECT_EQ(q.Take(buffer, sizeof buffer, 0), 0);
  EXPECT_STREQ(buffer, "a");
  EXPECT_EQ(q.Take(buffer, sizeof buffer, 0), PublicationQueue::kNothing);
}

}  // namespace
