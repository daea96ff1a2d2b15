// A numbered schema change the SQL component applies once per database.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace sql {

struct Migration {
  long long version;
  std::string_view description;
  std::string_view sql;  // one or more statements; its digest is recorded, so it is fixed to the byte
};

// Connection string ("sqlite:trelvik.db") → its migrations, in ascending version.
using MigrationMap = std::map<std::string, std::vector<Migration>>;

}  // namespace sql
