#pragma once

// The two signals that let the editor's threads act on a change instead of
// looking for one over and over.
//
// The work signal wakes the sender when there may be something to send. It
// is given in three places only: the release of g_StateMutex (a record may
// have changed), RaisePendingRequest (a flag was raised) and SetPageRegister
// (the page register moved); the link's stop gives it as well.
//
// The shown generation counts the changes that may alter the main window's
// picture: the release of g_StateMutex bumps it, and so does every store
// that changes a ShownValue, the form of the single values that threads
// write without the lock (the open view, the clicked control, the transfer
// percentage, ...). A value that the painters read must be one or the
// other: written under the lock or held in a ShownValue.

#include <atomic>
#include <cstdint>

// Gives the work signal: counts it and wakes a thread in WaitForWork.
void SignalWork();
// The work signals given so far.
uint32_t WorkSignalCount();
// Returns once WorkSignalCount() differs from seen, or after ms.
void WaitForWork(uint32_t seen, int ms);

// The shown generation, and its bump.
uint32_t ShownGeneration();
void NoteShownChange();

// A single value that a painter reads and that some thread writes without
// g_StateMutex: an atomic whose every store that changes it bumps the shown
// generation. A store of the value it already holds changes nothing.
template <typename T>
class ShownValue {
 public:
  constexpr ShownValue(T value = T{}) : value_(value) {}
  ShownValue(const ShownValue&) = delete;
  ShownValue& operator=(const ShownValue&) = delete;

  T load(std::memory_order order = std::memory_order_seq_cst) const { return value_.load(order); }
  operator T() const { return load(); }

  void store(T value, std::memory_order order = std::memory_order_seq_cst) {
    exchange(value, order);
  }
  T operator=(T value) {
    store(value);
    return value;
  }
  T exchange(T value, std::memory_order order = std::memory_order_seq_cst) {
    const T old = value_.exchange(value, order);
    if (old != value) NoteShownChange();
    return old;
  }
  bool compare_exchange_strong(T& expected, T value,
                               std::memory_order order = std::memory_order_seq_cst) {
    const T was = expected;
    const bool swapped = value_.compare_exchange_strong(expected, value, order);
    if (swapped && was != value) NoteShownChange();
    return swapped;
  }

 private:
  std::atomic<T> value_;
};
