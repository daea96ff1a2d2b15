/*
 * Turns page commands into work on one thread per database. handle() and the command methods parse
 * arguments and look up the connection on the main thread; the SQL runs in a task on that
 * connection's worker, which then answers the call. A load must come first, since it creates the
 * entry and its task opens and migrates the file. Closing moves a connection from connections_ to
 * closing_, where it stays until its worker has ended.
 */
#include "components/sql/sql_component.hpp"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <utility>

#include "components/sql/database.hpp"
#include "components/sql/migrator.hpp"
#include "components/sql/statements.hpp"
#include "shell/args.hpp"
#include "shell/serial_executor.hpp"

namespace fs = std::filesystem;

namespace sql {

// One loaded database. `session` is null until a load task has opened and migrated the file, so
// tasks test it before use. Queued tasks hold a raw pointer to this object, so it has to outlive
// its worker.
struct SqlComponent::Connection {
  std::string db;
  fs::path file;
  std::vector<Migration> migrations;
  std::unique_ptr<Session> session;  // used on the worker only
  // For the end's watch on the main thread: how many tasks the worker has
  // begun, and the open database a statement may be interrupted on.
  std::atomic<std::uint64_t> begun{0};
  std::mutex open_mutex;  // guards `open` against the close on the worker
  sqlite3* open = nullptr;
  shell::SerialExecutor worker;  // declared last: it joins before the session closes

  // Counts the task before running it, so finish_all() can tell a new call from one that is still
  // running.
  void post(std::shared_ptr<shell::Responder> call, std::function<void()> task) {
    worker.post(std::move(call), [this, task = std::move(task)] {
      ++begun;
      task();
    });
  }
  // Worker only.
  void set_session(std::unique_ptr<Session> s) {
    // `session` and `open` change under one lock, so interrupt() finds either null or an open
    // database. While a load is still opening or migrating, `open` is null and interrupt() does
    // nothing.
    std::lock_guard lock(open_mutex);
    session = std::move(s);
    open = session->db.get();
  }
  void close_session() {
    {
      // The lock covers only the pointer. Once it is null no interrupt can reach the handle, and
      // the close itself, which may take time, does not hold up the main thread.
      std::lock_guard lock(open_mutex);
      open = nullptr;
    }
    session.reset();
  }
  // Any thread: the statement running now, if any, stops with SQLITE_INTERRUPT.
  void interrupt() {
    // Held across the call, so the worker cannot go on to close the database while it is being
    // interrupted.
    std::lock_guard lock(open_mutex);
    if (open) sqlite3_interrupt(open);
  }
};

namespace {

constexpr std::string_view kScheme = "sqlite:";

// How long one queued call may run once the process is ending.
constexpr auto kEndBound = std::chrono::seconds(3);

// The end of the connections: every worker runs what it has queued, one
// call after another, and then closes. A call that has run for kEndBound
// since the end began (a query that never ends) is interrupted, again and
// again until it stops, since an interrupt between two statements of one
// call is forgotten; the calls queued after it then still run.
void finish_all(const std::vector<SqlComponent::Connection*>& all) {
  using Clock = std::chrono::steady_clock;
  // The last task count noticed on a connection, and when it was noticed.
  struct Watch {
    SqlComponent::Connection* c;
    std::uint64_t seen;
    Clock::time_point since;
  };
  std::vector<Watch> watches;
  for (auto* c : all) {
    // All workers are told to finish before the wait begins, so they drain side by side.
    c->worker.finish();
    watches.push_back({c, c->begun.load(), Clock::now()});
  }
  for (;;) {
    bool running = false;
    auto now = Clock::now();
    for (Watch& w : watches) {
      if (w.c->worker.finished()) continue;
      running = true;
      // A changed count means another call has started, so its time starts afresh. If the count
      // was 4 and is now 5, the clock restarts; if it is still 4 after three seconds, each pass
      // interrupts until the call stops.
      if (auto begun = w.c->begun.load(); begun != w.seen) {
        w.seen = begun;
        w.since = now;
      } else if (now - w.since >= kEndBound) {
        w.c->interrupt();
      }
    }
    if (!running) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

std::string not_loaded(const std::string& db) { return "database " + db + " is not loaded"; }

std::string unknown_database(const std::string& db, const MigrationMap& known) {
  std::string names;
  for (const auto& [name, _] : known) names += (names.empty() ? "" : ", ") + name;
  return "database " + db + " is not one of this program's databases (" + names + ")";
}

// `values` may be left out (no parameters); when given it must be a list.
shell::Result<json> read_values(const json& holder, std::string_view command, std::string_view key = "values") {
  auto it = holder.find(key);
  if (it == holder.end() || it->is_null()) return json::array();
  if (!it->is_array())
    return shell::err(shell::invalid_args(key, command, shell::invalid_type_message(*it, "a sequence")));
  return *it;
}

shell::Result<std::vector<BatchItem>> read_batch(const json& batch) {
  auto bad = [](const std::string& why) { return shell::err(shell::invalid_args("batch", "execute", why)); };
  if (!batch.is_array()) return bad(shell::invalid_type_message(batch, "a sequence"));
  std::vector<BatchItem> items;
  items.reserve(batch.size());
  // The first bad item ends the parsing before anything is posted, so a malformed batch runs none
  // of its statements. Positions count from 0: a bad second item is reported as "item 1".
  for (std::size_t i = 0; i < batch.size(); ++i) {
    const json& item = batch[i];
    std::string where = "item " + std::to_string(i) + ": ";
    if (!item.is_object()) return bad(where + shell::invalid_type_message(item, "a map with `query` and `values`"));
    auto q = item.find("query");
    if (q == item.end()) return bad(where + "missing `query`");
    if (!q->is_string()) return bad(where + "`query`: " + shell::invalid_type_message(*q, "a string"));
    json values = json::array();
    if (auto v = item.find("values"); v != item.end() && !v->is_null()) {
      if (!v->is_array()) return bad(where + "`values`: " + shell::invalid_type_message(*v, "a sequence"));
      values = *v;
    }
    items.push_back({q->get<std::string>(), std::move(values)});
  }
  return items;
}

// The page gets a pair in this order: three changed rows and last row id 42 give [3, 42].
json outcome_json(const Outcome& o) { return json::array({o.rows_affected, o.last_insert_id}); }

}  // namespace

// Maps "sqlite:trelvik.db" to trelvik.db under `data_dir`. It looks only at the text of the name
// and does not touch the disk.
shell::Result<fs::path> database_file(const fs::path& data_dir, const std::string& connection) {
  if (!connection.starts_with(kScheme)) {
    return shell::err("unsupported connection string \"" + connection + "\": only \"sqlite:<file name>\" is supported");
  }
  fs::path name(connection.substr(kScheme.size()));
  if (name.empty()) return shell::err("connection string \"" + connection + "\" names no database file");
  // Joining an absolute path with `/` would discard `data_dir` altogether.
  bool escapes = name.is_absolute();
  // A ".." part is refused wherever it stands, even in "a/../b.db", which would end up inside the
  // folder.
  for (const auto& part : name) escapes = escapes || part == "..";
  if (escapes) {
    return shell::err("connection string \"" + connection + "\" must name a file inside the data folder");
  }
  return data_dir / name;
}

SqlComponent::SqlComponent(shell::Result<fs::path> data_dir, MigrationMap migrations)
    : data_dir_(std::move(data_dir)), migrations_(std::move(migrations)) {}

// Harmless after an earlier on_process_end(): both containers are empty by then, so there is
// nothing to wait for.
SqlComponent::~SqlComponent() { on_process_end(); }

void SqlComponent::on_process_end() {
  // Each worker finishes what was queued (answering it) before it joins;
  // the session closes after its worker.
  std::vector<Connection*> all;
  for (auto& [name, c] : connections_) all.push_back(c.get());
  for (auto& c : closing_) all.push_back(c.get());
  // Has to come before the clearing: destroying a Connection joins its worker, and a plain join
  // would wait forever on a query that never ends.
  finish_all(all);
  connections_.clear();
  closing_.clear();
}

void SqlComponent::handle(shell::Invocation call) {
  // Every command first frees the connections whose workers have ended, so closed ones do not pile
  // up.
  reap();
  if (call.command == "load") return load(call);
  if (call.command == "select") return select(call);
  if (call.command == "execute") return execute(call);
  if (call.command == "close") return close(call);
  call.responder->reject("Command plugin:sql|" + call.command + " not found");
}

// Null when the name was never loaded or has been closed. A connection returned here may still
// lack a session, if its load is queued or has failed.
SqlComponent::Connection* SqlComponent::loaded(const std::string& db) {
  auto it = connections_.find(db);
  return it == connections_.end() ? nullptr : it->second.get();
}

void SqlComponent::load(shell::Invocation& call) {
  auto db = shell::read_string(call.payload, "db", "load");
  if (!db) return call.responder->reject(db.error());
  if (!data_dir_) return call.responder->reject(data_dir_.error());
  auto file = database_file(*data_dir_, *db);
  if (!file) return call.responder->reject(file.error());
  // Each loaded name costs a file and a thread for the rest of the process.
  if (!migrations_.contains(*db)) return call.responder->reject(unknown_database(*db, migrations_));

  // Loading a name again reuses its connection and worker; only the first load fills the slot.
  auto& slot = connections_[*db];
  if (!slot) {
    slot = std::make_unique<Connection>();
    slot->db = *db;
    slot->file = *file;
    if (auto m = migrations_.find(*db); m != migrations_.end()) slot->migrations = m->second;
  }
  Connection* c = slot.get();
  // With a session already open this only answers. After a failure `session` stays null and the
  // entry stays in the map, so a later load tries again on the same worker.
  c->post(call.responder, [c, responder = call.responder] {
    if (!c->session) {
      auto opened = open_database(c->file);
      if (!opened) return responder->reject(opened.error());
      auto session = std::make_unique<Session>(std::move(*opened));
      // Runs before set_session(), so no select or execute can reach a database whose migrations
      // failed.
      if (auto m = apply_migrations(session->db.get(), c->migrations); !m) return responder->reject(m.error());
      c->set_session(std::move(session));
    }
    responder->resolve(c->db);
  });
}

void SqlComponent::select(shell::Invocation& call) {
  auto db = shell::read_string(call.payload, "db", "select");
  if (!db) return call.responder->reject(db.error());
  auto query = shell::read_string(call.payload, "query", "select");
  if (!query) return call.responder->reject(query.error());
  auto values = read_values(call.payload.value, "select");
  if (!values) return call.responder->reject(values.error());
  auto form = shell::read_opt_string(call.payload, "form", "select", "objects");
  if (!form) return call.responder->reject(form.error());
  if (*form != "objects" && *form != "columns") {
    return call.responder->reject(
        shell::invalid_args("form", "select", "expected \"objects\" or \"columns\", got \"" + *form + "\""));
  }
  RowForm row_form = *form == "columns" ? RowForm::Columns : RowForm::Objects;
  Connection* c = loaded(*db);
  if (!c) return call.responder->reject(not_loaded(*db));
  c->post(call.responder, [c, q = std::move(*query), v = std::move(*values), row_form, responder = call.responder] {
    // Calls wait behind the load in the same queue, so a missing session here means that the load
    // failed.
    if (!c->session) return responder->reject(not_loaded(c->db));
    auto rows = select_rows(*c->session, q, v, row_form);
    if (!rows) return responder->reject(rows.error());
    responder->resolve(std::move(*rows));
  });
}

void SqlComponent::execute(shell::Invocation& call) {
  auto db = shell::read_string(call.payload, "db", "execute");
  if (!db) return call.responder->reject(db.error());
  const json& args = call.payload.value;
  auto batch_it = args.find("batch");
  // An explicit null counts as no batch, and the call is then read as a single query.
  bool is_batch = batch_it != args.end() && !batch_it->is_null();

  std::vector<BatchItem> items;
  if (is_batch) {
    // Tests for the key alone, so even a null `query` beside a batch is refused.
    if (args.contains("query")) {
      return call.responder->reject(
          shell::invalid_args("batch", "execute", "give either `query` with `values` or `batch`, not both"));
    }
    auto parsed = read_batch(*batch_it);
    if (!parsed) return call.responder->reject(parsed.error());
    items = std::move(*parsed);
  } else {
    auto query = shell::read_string(call.payload, "query", "execute");
    if (!query) return call.responder->reject(query.error());
    auto values = read_values(args, "execute");
    if (!values) return call.responder->reject(values.error());
    // A single query travels as a list of one, so items[0] exists whenever is_batch is false.
    items.push_back({std::move(*query), std::move(*values)});
  }
  Connection* c = loaded(*db);
  if (!c) return call.responder->reject(not_loaded(*db));
  c->post(call.responder, [c, is_batch, items = std::move(items), responder = call.responder] {
    if (!c->session) return responder->reject(not_loaded(c->db));
    auto out =
        is_batch ? execute_batch(*c->session, items) : sql::execute(*c->session, items[0].query, items[0].values);
    if (!out) return responder->reject(out.error());
    responder->resolve(outcome_json(*out));
  });
}

void SqlComponent::close(shell::Invocation& call) {
  auto db = shell::read_opt_string(call.payload, "db", "close", "");
  if (!db) return call.responder->reject(db.error());
  auto responder = call.responder;
  // A missing or empty `db` falls through to closing every connection.
  if (!db->empty()) {
    auto it = connections_.find(*db);
    if (it == connections_.end()) return responder->reject(not_loaded(*db));
    auto conn = std::move(it->second);
    // The name is free at once: a load arriving while the old worker is still closing gets a new
    // connection.
    connections_.erase(it);
    retire(std::move(conn), [responder] { responder->resolve(true); });
    return;
  }
  if (connections_.empty()) return responder->resolve(true);
  // Answer once every connection has closed.
  auto left = std::make_shared<std::atomic<std::size_t>>(connections_.size());
  // The counter holds the full number before the first retire(), so an early worker cannot answer
  // too soon. With two connections the workers get 2 and then 1 from fetch_sub(), and the one that
  // gets 1 answers.
  for (auto& [name, conn] : connections_) {
    retire(std::move(conn), [left, responder] {
      if (left->fetch_sub(1) == 1) responder->resolve(true);
    });
  }
  // Only emptied pointers are left in the map; the connections themselves are now in closing_.
  connections_.clear();
}

// Calls queued before the close still run; the worker then closes the
// database and ends, and reap() joins it later.
void SqlComponent::retire(std::unique_ptr<Connection> conn, std::function<void()> after) {
  Connection* c = conn.get();
  c->worker.post([c, after = std::move(after)] {
    // This task bypasses Connection::post(), so it counts itself; otherwise finish_all() would
    // charge the close to the call before it.
    ++c->begun;
    c->close_session();
    after();
  });
  // Follows the post, so the close is the last task in the queue.
  c->worker.finish();
  closing_.push_back(std::move(conn));
}

void SqlComponent::reap() {
  // Erasing joins the worker on the main thread, so only finished ones are taken and a busy one
  // cannot stall a command.
  std::erase_if(closing_, [](const std::unique_ptr<Connection>& c) { return c->worker.finished(); });
}

}  // namespace sql
