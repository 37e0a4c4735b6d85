#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>

namespace kelvra {

// Functions told of a change, on whichever thread makes it. notify() holds
// the list's lock while it calls them, so once remove() has returned its
// function neither runs nor will run and its owner may go. A function must
// not add or remove listeners of the list that calls it.
class ChangeListeners {
 public:
  using Id = std::uint64_t;

  Id add(std::function<void()> listener);
  // Unknown ids (0, one removed already) are ignored.
  void remove(Id id);
  void notify() const;
  std::size_t size() const;

 private:
  mutable std::mutex m_mutex;
  std::map<Id, std::function<void()>> m_listeners;
  Id m_lastId = 0;
};

}  // namespace kelvra
