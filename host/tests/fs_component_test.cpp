// The file component on real files in a temporary folder: what the scope
// lets through, the three commands' bodies and the texts of refused calls.
#include "components/fs/fs_component.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <stdio.h>

#include <atomic>
#include <csignal>
#include <thread>

#include <future>
#include <optional>

#include "shell/files.hpp"
#include "shell/person_umask.hpp"
#include "sql_test_support.hpp"

namespace {

namespace fsys = std::filesystem;
using shell::json;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

// Holds what varies between calls. run() adds the caller "main" and the responder, so a call that
// needs no headers can stop after its payload, as the read calls do.
struct Call {
  std::string command;
  shell::Payload payload;
  std::map<std::string, std::string> headers;
};

// Turns the asynchronous handle() into a plain call: the responder fulfils a promise and the test
// thread waits on its future. The promise is shared with the responder's lambda, so it lives until
// the answer is given, even when that comes from another thread after handle() has returned. The
// call is taken by value because its payload and headers are moved on into the invocation.
testing_support::Answer run(shell::Component& c, Call in) {
  auto promise = std::make_shared<std::promise<testing_support::Answer>>();
  auto future = promise->get_future();
  shell::Invocation call{in.command, std::move(in.payload), "main", std::move(in.headers),
                         std::make_shared<shell::Responder>([promise](bool ok, json v) {
                           // The thread id is taken inside the responder, so it names the thread
                           // that answered and not the one that called. ReadsAndWritesPickedFiles
                           // relies on this to show that reads leave the calling thread.
                           promise->set_value({ok, std::move(v), std::this_thread::get_id()});
                         })};
  c.handle(std::move(call));
  return testing_support::wait(future);
}

// What a read through the component answers: the text, or the refusal.
std::string read_text(fs_access::FsComponent& fs, const fsys::path& p) {
  // A successful read gets the prefix "= ", so one string column in a case table can hold both
  // outcomes, and a file's text cannot be mistaken for a refusal.
  auto a = run(fs, {"read_text_file", shell::Payload::of({{"path", p.string()}})});
  return a.ok ? "= " + a.value.get<std::string>() : a.value.get<std::string>();
}

// The path is repeated exactly as the caller wrote it, with its "." and ".." steps still in place.
// A component that put the resolved path into the message would fail these comparisons.
std::string forbidden(const fsys::path& p) {
  return "forbidden path: " + p.string() + " (it was not picked in a file dialog)";
}

// The scope compares places, not spellings: a path that resolves to a picked file is read however
// it is written, while one that merely resembles a picked name is refused. Since the files that
// exist beside the picked ones are readable by the test itself, a refusal there can come from
// nothing but the scope.
TEST(FileScope, OpensOnlyPickedPaths) {
  TempDir dir;
  fsys::path picked = dir.path() / "picked.json";
  write_file(picked, "picked");
  write_file(dir.path() / "other.json", "other");
  write_file(dir.path() / "treehouse.txt", "beside");
  fsys::create_directories(dir.path() / "tree" / "a");
  write_file(dir.path() / "tree" / "a" / "b.txt", "in the tree");
  // This folder has to exist for "./sub/../picked.json" to resolve. The same spelling through
  // "missing" is refused, because the steps are followed on disk and not folded away as text.
  fsys::create_directory(dir.path() / "sub");
  fsys::create_directory_symlink(dir.path(), dir.path() / "alias");
  // The test and the component share one scope object, so paths allowed after the component was
  // built still count for its later calls.
  auto scope = std::make_shared<fs_access::FileScope>();
  fs_access::FsComponent fs(scope);
  scope->allow(picked);
  // A recursive grant covers files at any depth below the folder, such as tree/a/b.txt. A path
  // whose parent folder does not exist, such as tree/a/new/b.txt, is still refused as forbidden
  // and not reported as missing.
  scope->allow(dir.path() / "tree", /*recursive=*/true);
  scope->allow("relative.json");  // never a scope entry
  struct Case {
    fsys::path p;
    std::string answer;
  } cases[] = {
      {picked, "= picked"},
      {dir.path() / "./sub/../picked.json", "= picked"},  // the same file, written otherwise
      {dir.path() / "./missing/../picked.json", forbidden(dir.path() / "./missing/../picked.json")},
      {dir.path() / "alias" / "picked.json", "= picked"},  // reached through a link to its folder
      {dir.path() / "other.json", forbidden(dir.path() / "other.json")},
      {dir.path() / "picked.json.bak", forbidden(dir.path() / "picked.json.bak")},
      {dir.path(), forbidden(dir.path())},
      {dir.path() / "tree" / "a" / "b.txt", "= in the tree"},
      {dir.path() / "tree" / "a" / "new" / "b.txt", forbidden(dir.path() / "tree" / "a" / "new" / "b.txt")},
      {dir.path() / "tree" / ".." / "other.json", forbidden(dir.path() / "tree" / ".." / "other.json")},
      {dir.path() / "treehouse.txt", forbidden(dir.path() / "treehouse.txt")},  // only begins like the folder
      {"relative.json", "forbidden path: relative.json (not an absolute path)"},
  };
  for (const auto& c : cases) EXPECT_EQ(read_text(fs, c.p), c.answer) << c.p;
}

// A link inside a picked folder leads wherever it points: only what it
// resolves to counts, and a write never follows a link at its last step.
TEST(FileScope, LinksCountByWhatTheyResolveTo) {
  // One recursive grant on Docs, with links in it that lead inside, outside and to nothing. The
  // two folders are siblings, so whatever is reached in home is outside the grant.
  TempDir dir;
  fsys::path docs = dir.path() / "Docs", home = dir.path() / "home";
  fsys::create_directories(docs / "sub");
  fsys::create_directories(home);
  write_file(docs / "sub" / "notes.txt", "inside");
  write_file(home / ".profile", "original");
  fsys::create_directory_symlink(home, docs / "home-link");
  fsys::create_symlink(home / ".profile", docs / "profile-link");
  // This link stands for Docs/sub, so inner-link/../../home climbs from Docs/sub to Docs, then to
  // the temporary folder, and ends in home. It begins inside the grant and is refused for where it
  // ends.
  fsys::create_directory_symlink(docs / "sub", docs / "inner-link");
  fsys::create_symlink(docs / "sub" / "notes.txt", docs / "notes-link");
  // The target would lie inside Docs but does not exist. The path therefore passes the scope check
  // and fails at the open, which gives the system's link error in place of "forbidden path".
  fsys::create_symlink(docs / "sub" / "gone.txt", docs / "dangling");
  auto scope = std::make_shared<fs_access::FileScope>();
  fs_access::FsComponent fs(scope);
  scope->allow(docs, /*recursive=*/true);
  struct Case {
    fsys::path p;
    std::string answer;
  } reads[] = {
      {docs / "sub" / "notes.txt", "= inside"},
      {docs / "inner-link" / "notes.txt", "= inside"},
      {docs / "notes-link", "= inside"},
      // Opened without following: nothing is read.
      {docs / "dangling", "failed to read " + (docs / "dangling").string() + ": Too many levels of symbolic links"},
      {docs / "home-link" / ".profile", forbidden(docs / "home-link" / ".profile")},
      {docs / "profile-link", forbidden(docs / "profile-link")},
      {docs / "inner-link" / ".." / ".." / "home" / ".profile",
       forbidden(docs / "inner-link" / ".." / ".." / "home" / ".profile")},
  };
  for (const auto& c : reads) EXPECT_EQ(read_text(fs, c.p), c.answer) << c.p;

  // The path goes into the header without escapes, which percent decoding returns unchanged as
  // long as it has no percent sign. The answer is folded into one string: "ok" or the refusal.
  auto write = [&](const fsys::path& p) {
    auto a = run(fs, {"write_text_file", shell::Payload::of_bytes("written"), {{"path", p.string()}}});
    return a.ok ? std::string("ok") : a.value.get<std::string>();
  };
  EXPECT_EQ(write(docs / "inner-link" / "new.txt"), "ok");
  // Read back through the real folder, which shows that a link in the middle of a path is followed
  // when it stays inside the grant.
  EXPECT_EQ(read_file(docs / "sub" / "new.txt"), "written");
  // The same link was read above without trouble. Its target is in scope, so this refusal comes
  // from the rule for the last step of a write and not from the scope.
  EXPECT_EQ(write(docs / "notes-link"), "failed to write " + (docs / "notes-link").string() +
                                            ": it is a symbolic link, and a write does not follow links");
  for (const auto& p : {docs / "home-link" / ".profile", docs / "home-link" / "new-file"})
    EXPECT_EQ(write(p), forbidden(p));
  // The refusal texts alone would not prove that nothing happened, so the files behind the links
  // are checked too: the old one unchanged, the new one not created, the linked notes untouched.
  EXPECT_EQ(read_file(home / ".profile"), "original");
  EXPECT_FALSE(fsys::exists(home / "new-file"));
  EXPECT_EQ(read_file(docs / "sub" / "notes.txt"), "inside");
}

// The save dialog asked whether to replace what the name shows: a link
// there is followed once, when chosen, and the file it leads to is the one
// answered, granted and written.
TEST(FileScope, ALinkChosenInTheSaveDialogIsWrittenWhereItLeads) {
  // allow_saved() differs from allow() in that it returns a path, and that returned path is the
  // one to write to. Each case goes through the whole sequence: choose, take the answer, write to
  // it, then read the file at the expected place.
  TempDir dir;
  fsys::path real = dir.path() / "real.ics", other = dir.path() / "elsewhere";
  fsys::create_directories(other);
  write_file(real, "old");
  fsys::create_symlink(real, dir.path() / "export.ics");
  // A relative target counts from the folder of the link, not from the working directory:
  // chain.ics leads to export.ics beside it, and that one to real.ics.
  fsys::create_symlink("export.ics", dir.path() / "chain.ics");  // relative, through another link
  // The target's folder exists but the file does not, so saving through this link creates
  // elsewhere/new.ics.
  fsys::create_symlink(other / "new.ics", dir.path() / "dangling.ics");
  // Two links that point at each other have no end to resolve to. allow_saved() then answers the
  // chosen name itself, and the later write is refused because that name is still a link.
  fsys::create_symlink(dir.path() / "loop-b", dir.path() / "loop-a");
  fsys::create_symlink(dir.path() / "loop-a", dir.path() / "loop-b");
  fsys::create_directory_symlink(dir.path(), dir.path() / "alias");
  auto scope = std::make_shared<fs_access::FileScope>();
  fs_access::FsComponent fs(scope);
  struct Case {
    fsys::path chosen, answered;
  } cases[] = {
      {dir.path() / "export.ics", real},
      {dir.path() / "chain.ics", real},
      {dir.path() / "dangling.ics", other / "new.ics"},
      {dir.path() / "plain.ics", dir.path() / "plain.ics"},
      {dir.path() / "alias" / "plain.ics", dir.path() / "alias" / "plain.ics"},  // in a linked folder: as chosen
      {dir.path() / "loop-a", dir.path() / "loop-a"},                            // leads nowhere: the name as chosen
  };
  for (const auto& c : cases) {
    fsys::path answered = scope->allow_saved(c.chosen);
    EXPECT_EQ(answered, c.answered) << c.chosen;
    auto w = run(fs, {"write_text_file", shell::Payload::of_bytes("saved"), {{"path", answered.string()}}});
    if (c.chosen.filename() == "loop-a") {
      EXPECT_EQ(w.value,
                "failed to write " + answered.string() + ": it is a symbolic link, and a write does not follow links");
      continue;
    }
    EXPECT_TRUE(w.ok) << c.chosen << " " << w.value;
    EXPECT_EQ(read_file(c.answered), "saved") << c.chosen;
  }
  // The save went to real.ics and left the link in place. Replacing the name export.ics by a new
  // file would have turned the link into a regular file.
  EXPECT_TRUE(fsys::is_symlink(dir.path() / "export.ics"));
  // The links' own names were never granted for a write.
  fsys::path link = dir.path() / "export.ics";
  // The text is the scope's refusal and not the one about symbolic links, which shows that the
  // call was stopped before any attempt to write.
  EXPECT_EQ(run(fs, {"write_text_file", shell::Payload::of_bytes("x"), {{"path", link.string()}}}).value,
            forbidden(link));
}

// A folder below a picked one swapped for a link to a folder outside, over
// and over, while reads and writes run: the check on the calling thread may
// see the folder, but the open on the worker must never pass the link.
struct SwappedFolder {
  // The order of these members matters: the paths are built from dir, so it has to be declared
  // before them. It is also destroyed after them, and by then the destructor's body has joined the
  // thread that renames inside it.
  TempDir dir;
  fsys::path picked = dir.path() / "picked", outside = dir.path() / "outside";
  fsys::path sub = picked / "sub", link = picked / "swap";
  std::atomic<bool> stop{false};
  // Counts successful exchanges and serves the failure message: a count of 0 there means the race
  // never took place.
  std::atomic<long> swaps{0};
  std::thread swapper;
  SwappedFolder() {
    fsys::create_directories(sub);
    fsys::create_directories(outside);
    write_file(sub / "file.txt", "inside");
    write_file(outside / "file.txt", "outside");
    fsys::create_directory_symlink(outside, link);
  }
  // Kept apart from the constructor so that a test can first grant or open the picked folder while
  // nothing moves yet.
  void start() {
    swapper = std::thread([this] {
      // One step: at every moment "sub" is the folder or the link.
      while (!stop) {
        // RENAME_EXCHANGE swaps two existing names atomically. With two plain renames there would
        // be moments without any "sub", and calls would fail with a missing file where the link
        // should have been met. After an odd number of swaps "sub" is the link and "swap" the
        // folder.
        if (::renameat2(AT_FDCWD, sub.c_str(), AT_FDCWD, link.c_str(), RENAME_EXCHANGE) == 0) ++swaps;
      }
    });
  }
  // Destroying a thread that is still joinable ends the process, so the join also covers a test
  // that returns early. The check is needed because a test may have joined the thread itself or
  // never started it.
  ~SwappedFolder() {
    stop = true;
    if (swapper.joinable()) swapper.join();
  }
};

TEST(FsComponent, AFolderSwappedForALinkAfterTheCheckLeadsNowhere) {
  SwappedFolder t;
  auto scope = std::make_shared<fs_access::FileScope>();
  fs_access::FsComponent fs(scope);
  scope->allow(t.picked, /*recursive=*/true);
  t.start();
  const std::string loop_error = ": Too many levels of symbolic links";
  // Answers are sorted by what they prove. A call whose check already saw the link is answered as
  // forbidden and raises none of these counters, since it never came to the open that is tested
  // here.
  int inside = 0, outside = 0, refused_at_open = 0, writes = 0;
  // Calls in flight at once, as a page makes them: the worker opens each a
  // while after its check.
  for (int round = 0; round < 400 && refused_at_open < 200; ++round) {
    std::vector<std::future<testing_support::Answer>> reads;
    for (int i = 0; i < 32; ++i) {
      auto promise = std::make_shared<std::promise<testing_support::Answer>>();
      reads.push_back(promise->get_future());
      fs.handle({"read_text_file",
                 shell::Payload::of({{"path", (t.sub / "file.txt").string()}}),
                 "main",
                 {},
                 std::make_shared<shell::Responder>([promise](bool ok, json v) {
                   promise->set_value({ok, std::move(v), {}});
                 })});
      auto written = std::make_shared<std::promise<testing_support::Answer>>();
      reads.push_back(written->get_future());
      // Each write gets a file name of its own, w0.txt, w1.txt and so on, so a single one that
      // slipped through the link would stay visible in the outside folder.
      fs.handle({"write_text_file",
                 shell::Payload::of_bytes("w"),
                 "main",
                 {{"path", (t.sub / ("w" + std::to_string(writes++) + ".txt")).string()}},
                 std::make_shared<shell::Responder>([written](bool ok, json v) {
                   written->set_value({ok, std::move(v), {}});
                 })});
    }
    // A round's answers are collected before the next round starts, which keeps the number of
    // calls in flight at 64 or fewer. Refused writes count here together with refused reads.
    for (auto& f : reads) {
      auto a = testing_support::wait(f);
      if (a.ok && a.value == "inside") ++inside;
      if (a.ok && a.value == "outside") ++outside;
      if (!a.ok && a.value.get<std::string>().ends_with(loop_error)) ++refused_at_open;
    }
  }
  // The swapping has to end before the folders are looked at. The destructor then finds the thread
  // no longer joinable and skips its own join.
  t.stop = true;
  t.swapper.join();
  int landed_outside = 0;
  // The outside folder began with file.txt alone, so any other name in it is a write that passed
  // the link. Adding the comparison adds 1 for each such entry.
  for (const auto& e : fsys::directory_iterator(t.outside)) landed_outside += e.path().filename() != "file.txt";
  EXPECT_EQ(outside, 0) << "reads of the file outside";
  EXPECT_EQ(landed_outside, 0) << "of " << writes << " writes";
  // Without this the test would also pass for a component that refuses every call.
  EXPECT_GT(inside, 0);
  // The swap did fall between checks and opens, and those opens were refused.
  EXPECT_GT(refused_at_open, 0) << t.swaps << " swaps";
}

// The same race against the walk a kernel without openat2 gets.
TEST(FsComponent, TheWalkNeverPassesALinkSwappedIn) {
  SwappedFolder t;
  // Opened before the swapping starts. The descriptor stays on the picked folder itself, so the
  // one step that changes under the walk is "sub".
  shell::Fd picked(::open(t.picked.c_str(), O_PATH | O_DIRECTORY));
  t.start();
  int inside = 0, outside = 0, refused = 0;
  // Stops after 2000 refusals, enough to show that the race was met, or after 200000 counted
  // attempts if the link is seldom hit.
  while (refused < 2000 && inside + outside + refused < 200000) {
    shell::Fd f = shell::open_beneath_by_walk(picked.get(), "sub/file.txt", O_RDONLY);
    if (!f) {
      // errno is read directly after the failed open, before another call can change it. Failures
      // other than ELOOP are not counted as a link refused.
      refused += errno == ELOOP;
      continue;
    }
    char buf[16] = {};
    // read() gives -1 on failure, which is raised to 0, so the text is empty and neither counter
    // moves. Both expected texts, of 6 and 7 bytes, fit the buffer.
    std::string text(buf, static_cast<std::size_t>(std::max<ssize_t>(0, ::read(f.get(), buf, sizeof buf))));
    inside += text == "inside";
    outside += text == "outside";
  }
  EXPECT_EQ(outside, 0);
  EXPECT_GT(inside, 0);
  EXPECT_GT(refused, 0);
}

// Both ways of opening below a folder answer alike: never through a link,
// never out of the folder.
TEST(FsComponent, OpenBeneathRefusesLinksAndClimbs) {
  TempDir dir;
  fsys::create_directories(dir.path() / "a" / "b");
  write_file(dir.path() / "a" / "b" / "f.txt", "f");
  write_file(dir.path() / "top.txt", "top");
  fsys::create_directory_symlink(dir.path() / "a", dir.path() / "a-link");
  fsys::create_symlink(dir.path() / "a" / "b" / "f.txt", dir.path() / "a" / "f-link");
  shell::Fd root(::open(dir.path().c_str(), O_PATH | O_DIRECTORY));
  struct Case {
    std::string below;
    // The flags matter for links: O_PATH together with O_NOFOLLOW normally opens the link itself
    // without an error, so a/f-link with O_PATH checks that such a descriptor is refused too. The
    // empty path opens the root folder again, and a/../top.txt is refused although it would end
    // inside the root.
    int flags;
    int error;  // 0: opens
  } cases[] = {
      {"a/b/f.txt", O_RDONLY, 0},
      {"a/./b/f.txt", O_RDONLY, 0},
      {"", O_PATH | O_DIRECTORY, 0},
      {"a/b", O_PATH | O_DIRECTORY, 0},
      {"a-link/b/f.txt", O_RDONLY, ELOOP},
      {"a/f-link", O_RDONLY, ELOOP},
      {"a/f-link", O_PATH, ELOOP},
      {"a-link", O_PATH | O_DIRECTORY, ELOOP},
      {"a/../top.txt", O_RDONLY, EXDEV},
      {(dir.path() / "top.txt").string(), O_RDONLY, EXDEV},
      {"a/missing/f.txt", O_RDONLY, ENOENT},
      {"top.txt/x", O_RDONLY, ENOTDIR},
  };
  for (const auto& c : cases) {
    for (auto open : {shell::open_beneath, shell::open_beneath_by_walk}) {
      // Cleared so that an error left by the case before cannot pass for this one's: an open that
      // failed without setting errno would show up as 0.
      errno = 0;
      shell::Fd f = open(root.get(), c.below, c.flags, 0);
      EXPECT_EQ(f ? 0 : errno, c.error) << c.below << (open == shell::open_beneath ? " (openat2)" : " (walk)");
    }
  }
}

TEST(FsComponent, ReadsAndWritesPickedFiles) {
  TempDir dir;
  auto scope = std::make_shared<fs_access::FileScope>();
  fs_access::FsComponent fs(scope);
  fsys::path bin = dir.path() / "data.bin", text = dir.path() / "ю нікод.txt", out = dir.path() / "out.json";
  // The length is given because the first byte is NUL: built from the bare literal, the string
  // would be empty.
  write_file(bin, std::string("\x00\x01\xff\x7f", 4));
  write_file(text,
             "\xEF\xBB\xBF"
             "привет\n\xff end");  // a byte-order mark and one bad byte
  for (const auto& p : {bin, text, out}) scope->allow(p);

  auto bytes = run(fs, {"read_file", shell::Payload::of({{"path", bin.string()}})});
  ASSERT_TRUE(bytes.ok) << bytes.value;
  ASSERT_TRUE(bytes.value.is_binary()) << bytes.value.type_name();
  // Byte 255 arrives unchanged here. The text command below replaces the same byte, since it has
  // to answer valid UTF-8.
  EXPECT_EQ(bytes.value.get_binary(), (json::binary_t::container_type{0, 1, 255, 127}));
  EXPECT_NE(bytes.thread, std::this_thread::get_id());  // read off the calling thread
  // Read to its end, not to the size it had: an empty file, and one whose
  // size says 0 while it holds more.
  fsys::path empty = dir.path() / "empty", grows = "/proc/self/cmdline";
  write_file(empty, "");
  scope->allow(empty);
  scope->allow(grows);
  auto none = run(fs, {"read_file", shell::Payload::of({{"path", empty.string()}})});
  ASSERT_TRUE(none.ok) << none.value;
  EXPECT_TRUE(none.value.get_binary().empty());
  auto more = run(fs, {"read_file", shell::Payload::of({{"path", grows.string()}})});
  ASSERT_TRUE(more.ok) << more.value;
  // Compared with an independent read of the same file. The process's command line stays the same
  // between the two reads.
  EXPECT_EQ(std::string(more.value.get_binary().begin(), more.value.get_binary().end()), read_file(grows));

  auto decoded = run(fs, {"read_text_file", shell::Payload::of({{"path", text.string()}})});
  ASSERT_TRUE(decoded.ok) << decoded.value;
  // The three bytes of the byte-order mark are gone, and the bad byte has become the three bytes
  // of U+FFFD.
  EXPECT_EQ(decoded.value, "привет\n\xEF\xBF\xBD end");

  // A NUL is a character of the text, valid or not around it: kept.
  struct Case {
    // The lengths are spelled out because of the NULs. In the second case 7 bytes lose the 3 of
    // the byte-order mark, leaving 4. In the third, 2 of the 4 bytes are invalid and grow to 3
    // each: 1 + 3 + 1 + 3 = 8.
    std::string bytes, text;
  } cases[] = {
      {std::string("a\0b", 3), std::string("a\0b", 3)},
      {std::string("\xEF\xBB\xBF\0\xD0\xB6\0", 7), std::string("\0\xD0\xB6\0", 4)},
      {std::string("\0\xff\0\xD0", 4), std::string("\0\xEF\xBF\xBD\0\xEF\xBF\xBD", 8)},
  };
  for (const Case& c : cases) {
    write_file(text, c.bytes);
    auto read = run(fs, {"read_text_file", shell::Payload::of({{"path", text.string()}})});
    ASSERT_TRUE(read.ok) << read.value;
    EXPECT_EQ(read.value.get_ref<const std::string&>(), c.text) << c.bytes.size();
  }

  // The page's body form: the bytes, and the path percent-encoded in a header.
  std::string payload = "{\"a\": \"ё\"}\n";
  // Just the leading slash is escaped here. Decoding gives back the full path, so escaped and
  // plain characters may be mixed in one header.
  auto w1 = run(fs, {"write_text_file", shell::Payload::of_bytes(payload), {{"path", "%2F" + out.string().substr(1)}}});
  ASSERT_TRUE(w1.ok) << w1.value;
  EXPECT_EQ(read_file(out), payload);
  // And the JSON form {data}, replacing the content.
  auto w2 = run(fs, {"write_text_file", shell::Payload::of({{"data", "second"}}), {{"path", out.string()}}});
  ASSERT_TRUE(w2.ok) << w2.value;
  EXPECT_EQ(read_file(out), "second");
}

TEST(FsComponent, WritesKeepPermissionsAndNeverGoThroughALink) {
  TempDir dir;
  auto scope = std::make_shared<fs_access::FileScope>();
  fs_access::FsComponent fs(scope);
  fsys::path real = dir.path() / "real.txt", link = dir.path() / "link.txt";
  write_file(real, "old");
  ::chmod(real.c_str(), 0640);
  fsys::create_symlink(real, link);
  scope->allow(real);
  // The link is granted by its own name as well, so the refused write further down cannot be put
  // down to a missing grant.
  scope->allow(link);
  auto w = run(fs, {"write_text_file", shell::Payload::of_bytes("new"), {{"path", real.string()}}});
  ASSERT_TRUE(w.ok) << w.value;
  EXPECT_EQ(read_file(real), "new");
  struct stat st {};
  ::stat(real.c_str(), &st);
  // The mask drops the file type and keeps the permission and special bits. 0640 is neither 0644
  // nor 0600, so a mode taken from the usual umasks would be noticed.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  // The picked link reads its file, and is never written through.
  auto r = run(fs, {"read_text_file", shell::Payload::of({{"path", link.string()}})});
  EXPECT_EQ(r.value, "new");
  auto through = run(fs, {"write_text_file", shell::Payload::of_bytes("evil"), {{"path", link.string()}}});
  EXPECT_FALSE(through.ok);
  EXPECT_EQ(through.value,
            "failed to write " + link.string() + ": it is a symbolic link, and a write does not follow links");
  EXPECT_TRUE(fsys::is_symlink(link));
  EXPECT_EQ(read_file(real), "new");
}

// The process runs with umask 077; a file the person saves is made as their
// own programs would make it, an existing one keeps its mode.
TEST(FsComponent, ANewFileGetsThePersonsUmaskAnOldOneItsMode) {
  // The umask belongs to the whole process, so the value found is kept to be put back at the end.
  // 022 plays the person's own setting and has to be in force before the process switches to its
  // private one.
  mode_t before = ::umask(022);
  shell::make_own_files_private();
  TempDir dir;
  auto scope = std::make_shared<fs_access::FileScope>();
  fs_access::FsComponent fs(scope);
  fsys::path fresh = dir.path() / "export.ics", old = dir.path() / "old.ics";
  write_file(old, "old");
  ::chmod(old.c_str(), 0600);
  scope->allow(fresh);
  scope->allow(old);
  for (const fsys::path& p : {fresh, old}) {
    auto w = run(fs, {"write_text_file", shell::Payload::of_bytes("new"), {{"path", p.string()}}});
    ASSERT_TRUE(w.ok) << w.value;
    EXPECT_EQ(read_file(p), "new");
  }
  struct stat st {};
  ::stat(fresh.c_str(), &st);
  // A new file asks for 0666, and 022 takes away the write bits for group and others, which leaves
  // 0644. Under the process's own 077 it would have been 0600.
  EXPECT_EQ(st.st_mode & 07777, 0644u);
  ::stat(old.c_str(), &st);
  // This file was 0600 before the write. Made anew under the person's umask it would have become
  // 0644, open to others.
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  ::umask(before);
}

TEST(FsComponent, RefusesWithClearTexts) {
  TempDir dir;
  auto scope = std::make_shared<fs_access::FileScope>();
  fs_access::FsComponent fs(scope);
  fsys::path secret = dir.path() / "secret.txt", picked = dir.path() / "picked.txt";
  // The file exists and the test could read it, so the refusals that name it come from the scope
  // and not from a failed open.
  write_file(secret, "secret");
  scope->allow(picked);  // picked in a save dialog, not written yet
  // Granted before it exists and without recursion: a grant on a name is enough to reach the open,
  // where reading a folder then fails with the system's own message.
  scope->allow(dir.path() / "sub");
  fsys::create_directory(dir.path() / "sub");
  std::string s = secret.string();
  struct Case {
    const char* name;
    Call call;
    std::string error;
  } cases[] = {
      {"never picked",
       {"read_text_file", shell::Payload::of({{"path", s}})},
       "forbidden path: " + s + " (it was not picked in a file dialog)"},
      {"climbs out of a picked name",
       {"read_file", shell::Payload::of({{"path", picked.string() + "/../secret.txt"}})},
       "forbidden path: " + picked.string() + "/../secret.txt (it was not picked in a file dialog)"},
      {"relative",
       {"read_file", shell::Payload::of({{"path", "secret.txt"}})},
       "forbidden path: secret.txt (not an absolute path)"},
      {"wrong type",
       {"read_file", shell::Payload::of({{"path", 5}})},
       "invalid args `path` for command `plugin:fs|read_file`: invalid type: integer `5`, expected a string"},
      {"missing path",
       {"read_text_file", shell::Payload::of(json::object())},
       "invalid args `path` for command `plugin:fs|read_text_file`: command plugin:fs|read_text_file missing required key path"},
      {"write without path",
       {"write_text_file", shell::Payload::of_bytes("x")},
       "missing the `path` header (the percent-encoded path to write) for command plugin:fs|write_text_file"},
      {"write unpicked",
       {"write_text_file", shell::Payload::of_bytes("x"), {{"path", s}}},
       "forbidden path: " + s + " (it was not picked in a file dialog)"},
      {"bad escape",
       {"write_text_file", shell::Payload::of_bytes("x"), {{"path", "%2Fa%zz"}}},
       "the `path` header is not a valid percent-encoded path: %2Fa%zz"},
      {"JSON without data",
       {"write_text_file", shell::Payload::of(json::object()), {{"path", picked.string()}}},
       "invalid args `data` for command `plugin:fs|write_text_file`: command plugin:fs|write_text_file missing required key data"},
      {"missing picked file",
       {"read_text_file", shell::Payload::of({{"path", picked.string()}})},
       "failed to read " + picked.string() + ": No such file or directory"},
      {"a folder",
       {"read_file", shell::Payload::of({{"path", (dir.path() / "sub").string()}})},
       "failed to read " + (dir.path() / "sub").string() + ": Is a directory"},
      {"not granted", {"remove", shell::Payload::of({{"path", s}})}, "Command plugin:fs|remove not found"},
  };
  // Not a const loop, because the call is moved out of its case. The name and the expected text
  // stay behind and are still used below.
  for (auto& c : cases) {
    auto a = run(fs, std::move(c.call));
    EXPECT_FALSE(a.ok) << c.name;
    EXPECT_EQ(a.value, c.error) << c.name;
  }
  EXPECT_EQ(read_file(secret), "secret");
  // The picked name was granted for writing, yet neither the read of the missing file nor the
  // write without data may create it.
  EXPECT_FALSE(fsys::exists(picked));
}

TEST(FsComponent, FailedWriteKeepsTheOldContent) {
  TempDir dir;
  fsys::path file = dir.path() / "keep.txt";
  write_file(file, "old content");
  // A write that fails half-way (the file size limit, which binds root too),
  // in a child process so the limit stays there.
  pid_t child = ::fork();
  // The child ignores SIGXFSZ, whose default action would kill it, so that going over the limit
  // makes the write fail with an error the code can handle. The limit is 4 bytes and the new
  // content 100000, so it fails after the writing has begun. The child leaves through _exit, which
  // runs no destructors: the TempDir it inherited would otherwise be cleaned up under the parent.
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{4, 4};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    shell::Fd folder(::open(dir.path().c_str(), O_PATH | O_DIRECTORY));
    ::_exit(fs_access::write_file_at(folder.get(), "keep.txt", std::string(100000, 'n'), file).ok() ? 0 : 3);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // 3 means that write_file_at() reported its failure, 0 that it claimed success. A child killed
  // by a signal would also give 0 here and fail the check.
  EXPECT_EQ(WEXITSTATUS(status), 3);
  EXPECT_EQ(read_file(file), "old content");
  std::vector<std::string> left;
  for (const auto& e : fsys::directory_iterator(dir.path())) left.push_back(e.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"keep.txt"});  // no temporary file stays behind
}

TEST(FsComponent, WritesLandInCallOrder) {
  TempDir dir;
  auto scope = std::make_shared<fs_access::FileScope>();
  fs_access::FsComponent fs(scope);
  fsys::path out = dir.path() / "order.txt";
  scope->allow(out);
  std::vector<std::future<testing_support::Answer>> answers;
  for (int i = 0; i < 50; ++i) {
    auto promise = std::make_shared<std::promise<testing_support::Answer>>();
    answers.push_back(promise->get_future());
    // Handed over without waiting for the answer before, so up to 50 writes to one file are
    // pending together. Their sizes fall from 50000 bytes to 1000: if they ran side by side, the
    // early long ones would tend to finish last and win.
    fs.handle({"write_text_file",
               shell::Payload::of_bytes(std::string(1000 * (50 - i), 'a' + i % 26)),
               "main",
               {{"path", out.string()}},
               std::make_shared<shell::Responder>([promise](bool ok, json v) {
                 promise->set_value({ok, v, {}});
               })});
  }
  for (auto& f : answers) ASSERT_TRUE(testing_support::wait(f).ok);
  // The last call has i = 49: 1000 bytes of 'a' + 23, which is 'x'. The exact length also shows
  // that nothing of a longer earlier write is left behind it.
  EXPECT_EQ(read_file(out), std::string(1000, 'a' + 49 % 26));
}

TEST(FsComponent, PercentDecoding) {
  // %D0%B0 are the two bytes of one Cyrillic letter, which looks like a Latin "a" in the expected
  // text but is not one.
  EXPECT_EQ(*fs_access::percent_decode("%2Fhome%2Fu%2F%D0%B0%20b.json"), "/home/u/а b.json");
  EXPECT_EQ(*fs_access::percent_decode("/plain/path"), "/plain/path");
  // The first two are cut short and the third has a digit that is not hexadecimal. The last is
  // well formed but decodes to a NUL, at which a system call would end the path: "/a" would be
  // opened in place of what was checked.
  for (const char* bad : {"%", "%2", "%G0", "/a%00b"}) EXPECT_FALSE(fs_access::percent_decode(bad).ok()) << bad;
}

}  // namespace
