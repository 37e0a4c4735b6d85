#pragma once

#include <map>
#include <memory>
#include <typeindex>
#include <typeinfo>
#include <utility>

namespace kelvra {

// Services that only one screen works with and that are the same in live and
// demo (the export screen's stores and its run), kept by type: the
// composition root adds them, the screen takes its own. The screen layer
// thereby knows none of their types. Copies share the service objects.
class ScreenServiceSet {
 public:
  template <typename Services>
  void add(std::shared_ptr<Services> services) {
    m_services[std::type_index(typeid(Services))] = std::move(services);
  }

  // Null when none was added.
  template <typename Services>
  std::shared_ptr<Services> find() const {
    const auto found = m_services.find(std::type_index(typeid(Services)));
    return found == m_services.end() ? nullptr : std::static_pointer_cast<Services>(found->second);
  }

 private:
  std::map<std::type_index, std::shared_ptr<void>> m_services;
};

}  // namespace kelvra
