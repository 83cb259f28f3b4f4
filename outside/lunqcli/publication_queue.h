// The publications the receiver of one subscription has delivered and the caller has not yet
// taken: a bounded first-in first-out queue between the receiver thread and the caller's thread.
// When it is full the receiver waits for room, so nothing is dropped: later publications stay on
// the platform's message queue meanwhile.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>

namespace velt::lunqcli {

class PublicationQueue {
 public:
  explicit PublicationQueue(std::size_t capacity) : capacity_(capacity) {}

  // Receiver side: appends `text`, waiting while the queue is full. False (nothing kept) once
  // the queue is closed. May throw std::bad_alloc.
  bool Push(std::string text);
  // The receiver lost a publication (no memory for its copy): the next Take reports it.
  void NoteLost();
  // Caller side: moves the oldest publication into `buffer` (`size` bytes, terminator
  // included), waiting up to `waitSeconds` (0 or less: not at all) for one to arrive.
  // 0 taken; kTooLong it does not fit (it stays first); kNothing nothing arrived; kLost one was
  // lost since the last Take (reported once per loss).
  int Take(char* buffer, int size, int waitSeconds);
  // Ends waiting on both sides; Push refuses from now on.
  void Close();

  static constexpr int kNothing = 2033;   // the bus client's "no answer within the time-out"
  static constexpr int kLost = 1;         // the bus client's "no memory"
  static constexpr int kTooLong = -3004;  // LUNQCLI_E_TOOLONG

 private:
  const std::size_t capacity_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::string> texts_;
  int lost_ = 0;
  bool closed_ = false;
};

}  // namespace velt::lunqcli
