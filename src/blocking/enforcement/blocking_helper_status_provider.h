#pragma once

// Where the blocking screen reads the website-blocking helper's status: the
// live helper client, or a fixed value in the demo.

#include <functional>
#include <utility>

#include "blocking/enforcement/domain_block_helper.h"
#include "blocking/enforcement/domain_block_reserved_names.h"

namespace kelvra {

class PrivilegedDomainBlockHelperClient;

class BlockingHelperStatusProviding {
 public:
  virtual ~BlockingHelperStatusProviding() = default;
  // Never fails. The live provider reads files: call it off the main thread.
  virtual DomainBlockHelperStatus helperStatus() = 0;
  // The names website blocks leave out because this computer uses them
  // itself, by the helper's own rule, so a row never says BLOCKED for a name
  // the hosts file does not map, whether or not a helper ran. Here: the
  // localhost names alone (the demo knows no machine).
  virtual DomainBlockReservedNames reservedNames() { return {}; }
};

// Asks the helper client for the current status, which the client also
// keeps as its last status.
class LiveBlockingHelperStatusProvider final : public BlockingHelperStatusProviding {
 public:
  // The process-wide client when none is given.
  explicit LiveBlockingHelperStatusProvider(PrivilegedDomainBlockHelperClient* client = nullptr)
      : m_client(client) {}
  DomainBlockHelperStatus helperStatus() override;
  // Reads the hosts file, the host name and the package sources now.
  DomainBlockReservedNames reservedNames() override;

 private:
  PrivilegedDomainBlockHelperClient& client() const;

  PrivilegedDomainBlockHelperClient* m_client;
};

// A fixed status; the reserved names from `readReservedNames` when given
// (a live screenshot shows the machine's), else the localhost names alone.
class StaticBlockingHelperStatusProvider final : public BlockingHelperStatusProviding {
 public:
  explicit StaticBlockingHelperStatusProvider(
      DomainBlockHelperStatus value,
      std::function<DomainBlockReservedNames()> readReservedNames = {})
      : m_value(std::move(value)), m_readReservedNames(std::move(readReservedNames)) {}
  DomainBlockHelperStatus helperStatus() override { return m_value; }
  DomainBlockReservedNames reservedNames() override {
    return m_readReservedNames ? m_readReservedNames() : DomainBlockReservedNames();
  }

 private:
  DomainBlockHelperStatus m_value;
  std::function<DomainBlockReservedNames()> m_readReservedNames;
};

}  // namespace kelvra
