/*
 * Pairs a recency list with a text index: hits move to the front and put() evicts from the back.
 */
#include "components/sql/statement_cache.hpp"

namespace sql {

Prepared* StatementCache::find(const std::string& sql) {
  auto it = index_.find(sql);
  if (it == index_.end()) return nullptr;
  entries_.splice(entries_.begin(), entries_, it->second);
  return &it->second->second;
}

Prepared* StatementCache::put(const std::string& sql, Prepared p) {
  if (Prepared* old = find(sql)) {
    *old = std::move(p);
    return old;
  }
  while (!entries_.empty() && entries_.size() >= capacity_) {
    // Erased first, because the key is read from the entry that pop_back() destroys.
    index_.erase(entries_.back().first);
    entries_.pop_back();
  }
  entries_.emplace_front(sql, std::move(p));
  index_[sql] = entries_.begin();
  return &entries_.front().second;
}

}  // namespace sql
