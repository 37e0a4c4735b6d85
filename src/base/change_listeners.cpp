#include "base/change_listeners.h"

namespace kelvra {

ChangeListeners::Id ChangeListeners::add(std::function<void()> listener) {
  std::lock_guard lock(m_mutex);
  m_listeners[++m_lastId] = std::move(listener);
  return m_lastId;
}

void ChangeListeners::remove(Id id) {
  std::lock_guard lock(m_mutex);
  m_listeners.erase(id);
}

void ChangeListeners::notify() const {
  std::lock_guard lock(m_mutex);
  for (const auto& [id, listener] : m_listeners) listener();
}

std::size_t ChangeListeners::size() const {
  std::lock_guard lock(m_mutex);
  return m_listeners.size();
}

}  // namespace kelvra
