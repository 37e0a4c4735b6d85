#pragma once

#include <string>
#include <vector>

#include "store/analytics_types.h"

namespace kelvra {

namespace sql {
class Database;
}

// What the screen-time data service needs of the category store
// (category-mappings.db): the user's mappings and a private copy of them in
// a read connection's temporary table app_category_map. The live
// implementation is kelvra_categories' CategoryMappingStoreSource.
class CategoryMappingSource {
 public:
  virtual ~CategoryMappingSource() = default;
  virtual std::vector<AppCategoryMapping> allMappings() = 0;
  virtual void setCategory(const std::string& appName, const std::string& category) = 0;
  virtual void removeMapping(const std::string& appName) = 0;
  // Fills temp.app_category_map on `db`; `path` names the database in errors.
  virtual void loadIntoConnection(sql::Database& db, const std::string& path) = 0;
};

}  // namespace kelvra
