// The page's access to SQLite databases in the data folder:
// "plugin:sql|load", "|select", "|execute" (one statement list, or a `batch`
// run in one transaction) and "|close". Each loaded connection string gets
// one connection with its own worker thread; answers come from that thread.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "components/sql/migration.hpp"
#include "shell/component.hpp"
#include "shell/result.hpp"

namespace sql {

// "sqlite:<name>" → the file <name> inside `data_dir`. The name must stay
// inside the folder.
shell::Result<std::filesystem::path> database_file(const std::filesystem::path& data_dir,
                                                   const std::string& connection);

class SqlComponent : public shell::Component {
 public:
  // `data_dir` may carry the resolver's error: every load then answers it.
  // Only the databases named in `migrations` load (a name may have none).
  SqlComponent(shell::Result<std::filesystem::path> data_dir, MigrationMap migrations);
  ~SqlComponent() override;
  SqlComponent(const SqlComponent&) = delete;
  SqlComponent& operator=(const SqlComponent&) = delete;

  std::string_view name() const override { return "sql"; }
  void handle(shell::Invocation call) override;
  // Runs what every connection has queued, then closes them all: the last
  // close checkpoints, so the database file alone holds every commit.
  void on_process_end() override;

  struct Connection;

 private:
  void load(shell::Invocation& call);
  void select(shell::Invocation& call);
  void execute(shell::Invocation& call);
  void close(shell::Invocation& call);
  Connection* loaded(const std::string& db);
  void retire(std::unique_ptr<Connection> conn, std::function<void()> after);
  void reap();

  shell::Result<std::filesystem::path> data_dir_;
  MigrationMap migrations_;
  // Touched on the main thread only; each Connection's database only on its worker.
  std::map<std::string, std::unique_ptr<Connection>> connections_;
  std::vector<std::unique_ptr<Connection>> closing_;
};

}  // namespace sql
