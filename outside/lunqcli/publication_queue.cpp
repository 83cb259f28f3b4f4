/*
 * Implements the queue with one mutex and one condition variable shared by both sides. Every
 * change (push, take, loss, close) wakes all waiters, and each waiter rechecks its own condition.
 * Push blocks while the queue is at capacity. Take waits only when given seconds, and a pending
 * loss is reported before any queued text.
 */
#include "publication_queue.h"

#include <chrono>
#include <cstring>

namespace velt::lunqcli {

bool PublicationQueue::Push(std::string text) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [&] { return closed_ || texts_.size() < capacity_; });
  if (closed_) return false;
  texts_.push_back(std::move(text));
  changed_.notify_all();
  return true;
}

void PublicationQueue::NoteLost() {
  std::lock_guard<std::mutex> lock(mutex_);
  ++lost_;
  changed_.notify_all();
}

int PublicationQueue::Take(char* buffer, int size, int waitSeconds) {
  std::unique_lock<std::mutex> lock(mutex_);
  const auto ready = [&] { return closed_ || lost_ > 0 || !texts_.empty(); };
  if (waitSeconds > 0)
    changed_.wait_for(lock, std::chrono::seconds(waitSeconds), ready);
  if (lost_ > 0) {
    --lost_;
    return kLost;
  }
  if (texts_.empty()) return kNothing;
  const std::string& first = texts_.front();
  // An equal size also fails, because the terminator needs one more byte; the text stays first for
  // a retry with a larger buffer.
  if (first.size() >= static_cast<std::size_t>(size)) return kTooLong;
  std::memcpy(buffer, first.data(), first.size());
  buffer[first.size()] = '\0';
  texts_.pop_front();
  changed_.notify_all();   // room for a waiting receiver
  return 0;
}

void PublicationQueue::Close() {
  std::lock_guard<std::mutex> lock(mutex_);
  closed_ = true;
  changed_.notify_all();
}

}  // namespace velt::lunqcli
