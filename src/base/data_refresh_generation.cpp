#include "base/data_refresh_generation.h"

#include <atomic>

namespace kelvra {
namespace {

std::atomic<std::uint64_t>& generation() {
  static std::atomic<std::uint64_t> value{0};
  return value;
}

}  // namespace

std::uint64_t DataRefreshGeneration::current() {
  return generation().load(std::memory_order_acquire);
}

void DataRefreshGeneration::advance() {
  generation().fetch_add(1, std::memory_order_acq_rel);
}

}  // namespace kelvra
