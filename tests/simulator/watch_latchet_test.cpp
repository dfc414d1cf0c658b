// --watch on the lock application: a reload after the lock button moved in its source gives the
// session's inputs again against the moved button, and the session ends as a fresh run of the
// same inputs on the new resources ends; a source with errors leaves the session going with
// the resources it had and names the error where it is; the resources made in process are
// latchet-rc's bytes; the files watched; a session ended by a signal, and the directories of
// sessions that could not remove their own.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include "app/latchet.h"
#include "device/png.h"
#include "tests/simulator/watched_session.h"

namespace {

using test_support::TempDir;
using namespace watch_test;

const std::string kLockSource = std::string(LATCHET_SOURCE_DIR) + "/resources/latchet.rsrc";
constexpr const char* kButton = "rect 220 160 200 80";
constexpr const char* kMoved = "rect 20 160 200 80";  // the lock button on the left

bool same(const device::DisplayImage& a, const device::DisplayImage& b) {
  return device::compare(a, b).differing == 0;
}

class Watch : public ::testing::Test {
 protected:
  TempDir dir;
  std::string source = copySource(kLockSource, dir);
  std::string original = TempDir::read(source);
  std::string program = dir.file("latchet");
};

TEST_F(Watch, AReloadAfterTheButtonMovedGivesTheSessionAgainAgainstTheMovedButton) {
  // Lock at the button's old place; then, the button moved, a tap at its new place.
  WatchedSession session(&latchet::main, source, program,
                         "tap 320 200\nwait 40\ntap 120 200\nwait 40\n");
  session.before(2, [&] { rewrite(source, replaced(original, kButton, kMoved)); });
  const simulator::RunEnd end = session.play();
  ASSERT_FALSE(end.stopped) << end.stopped->message;
  EXPECT_EQ(session.reloader().reloads(), 1U);
  EXPECT_TRUE(session.said.empty());

  const std::vector<device::Input> inputs = session.reloader().inputs();
  ASSERT_EQ(inputs.size(), 4U);
  EXPECT_EQ(inputs[2].time, 42U);  // the times as the script gave them (a tap takes 2 ms)
  // The same inputs, given afresh to the moved button, end on the same display; given to the
  // button where it was, on another (the tap at 120 200 would miss it).
  EXPECT_TRUE(same(session.display(), freshRun(&latchet::main, source, inputs, dir)));
  TempDir old;
  const std::string kept = old.write("latchet.rsrc", original);
  fs::copy(fs::path(source).parent_path() / "images", old.path() / "images",
           fs::copy_options::recursive);
  EXPECT_FALSE(same(session.display(), freshRun(&latchet::main, kept, inputs, dir)));
}

TEST_F(Watch, TheProfileAndTheTraceBeginAgainAtAReloadAndDescribeTheSessionAsItStands) {
  // Lock and unlock; the button moved, one tap more (where it now is).
  WatchedSession session(&latchet::main, source, program,
                         "tap 320 200\nwait 40\ntap 320 200\nwait 40\ntap 120 200\n");
  session.before(4, [&] { rewrite(source, replaced(original, kButton, kMoved)); });
  const simulator::RunEnd end = session.play();
  ASSERT_FALSE(end.stopped) << end.stopped->message;
  ASSERT_EQ(session.reloader().reloads(), 1U);
  session.profile.finish();

  // The counts and the calls of one run of the same inputs on the new resources (a program of
  // the same name): the part given again once, not twice; the trace after the line that says
  // where it began again (the last tap's down was given before the change was seen).
  const Fresh fresh =
      freshRunSeen(&latchet::main, source, session.reloader().inputs(), dir, "latchet");
  EXPECT_EQ(counts(session.profile), counts(fresh.profile));
  ASSERT_FALSE(session.trace.empty());
  EXPECT_EQ(session.trace.front(), "reloaded: replaying 5 inputs");
  EXPECT_EQ(std::vector<std::string>(session.trace.begin() + 1, session.trace.end()), fresh.trace);
}

TEST_F(Watch, ASourceWithErrorsKeepsTheSessionGoingAndNamesTheError) {
  // Lock; the source broken, unlock on the resources the session has; the source as it was,
  // lock again; then the button moved, and a tap at its old place that now misses it.
  WatchedSession session(&latchet::main, source, program,
                         "tap 320 200\ntap 320 200\ntap 320 200\ntap 320 200\n");
  const std::string broken = replaced(original, kButton, "rect 220 160 200 eighty");
  struct Seen {
    std::size_t reloads = 99;
    std::string note;
  } broke, mended;
  const auto seen = [&session] {
    return Seen{session.reloader().reloads(), session.reloader().idle()};
  };
  session.before(2, [&] { rewrite(source, broken); });
  session.before(4, [&] {
    broke = seen();
    rewrite(source, original);
  });
  session.before(6, [&] {
    mended = seen();
    rewrite(source, replaced(original, kButton, kMoved));
  });
  const simulator::RunEnd end = session.play();
  ASSERT_FALSE(end.stopped) << end.stopped->message;

  // The error: once, by the source's file, line and column, and shown while it is there.
  const std::string upTo = original.substr(0, original.find(kButton));
  const auto line = std::count(upTo.begin(), upTo.end(), '\n') + 1;
  const std::string where = source + ":" + std::to_string(line) + ":";
  ASSERT_EQ(session.said.size(), 1U);
  EXPECT_EQ(session.said[0].rfind(where, 0), 0U) << session.said[0];
  EXPECT_NE(session.said[0].find(": error: "), std::string::npos) << session.said[0];
  EXPECT_EQ(broke.reloads, 0U);
  EXPECT_EQ(broke.note.rfind(where, 0), 0U) << broke.note;
  // As it was: the same resources, nothing to reload, and no error shown.
  EXPECT_EQ(mended.reloads, 0U);
  EXPECT_EQ(mended.note, "");
  // Moved: the resources made again once.
  EXPECT_EQ(session.reloader().reloads(), 1U);
  EXPECT_EQ(session.reloader().idle(), "");
  EXPECT_TRUE(
      same(session.display(), freshRun(&latchet::main, source, session.reloader().inputs(), dir)));
}

TEST_F(Watch, TheResourcesMadeInProcessAreTheCompilersAndThePicturesAreWatched) {
  simulator::WatchedResources resources(source, program, "test");
  ASSERT_TRUE(resources.sessionFile());
  EXPECT_EQ(resources.startProblem(), "");
  // The build's own resource file, compiled by latchet-rc from the tree's source.
  EXPECT_EQ(TempDir::read(*resources.sessionFile()), TempDir::read(LATCHET_RSC));
  EXPECT_EQ(fs::path(*resources.sessionFile()).filename(), "latchet");
  const std::vector<std::string> watched = resources.watched();
  ASSERT_EQ(watched.size(), 2U);
  EXPECT_EQ(watched[0], source);
  EXPECT_EQ(fs::path(watched[1]).filename(), "padlock.png");

  EXPECT_FALSE(resources.refresh().reload);  // nothing changed
  rewrite(source, original + "\n# a comment: the same resources\n");
  const simulator::WatchedResources::Refresh same = resources.refresh();
  EXPECT_FALSE(same.reload);
  EXPECT_EQ(same.problem, "");
  fs::last_write_time(watched[1], fs::last_write_time(watched[1]) + std::chrono::seconds(5));
  EXPECT_FALSE(resources.refresh().reload);  // the picture touched, its pixels the same
}

TEST_F(Watch, ASourceThatCannotBeCompiledAtTheStartStartsWithTheResourcesTheProgramCarries) {
  rewrite(source, replaced(original, kButton, "rect 220 160 200"));
  {
    // The program's file carries no resources: nothing to start with.
    const std::string bare = dir.write("bare", std::string("MZ not a resource file"));
    try {
      simulator::WatchedResources resources(source, bare, "test");
      ADD_FAILURE() << "a session started with no resources";
    } catch (const device::Failure& e) {
      EXPECT_NE(std::string(e.what()).find("carries no resources"), std::string::npos) << e.what();
      EXPECT_EQ(e.status(), device::kUsageError);
    }
  }
  simulator::WatchedResources resources(source, LATCHET_RSC, "test");
  EXPECT_EQ(resources.startProblem().rfind(source + ":", 0), 0U) << resources.startProblem();
  EXPECT_EQ(TempDir::read(*resources.sessionFile()), TempDir::read(LATCHET_RSC));
  // Mended, they are made again.
  rewrite(source, original);
  EXPECT_FALSE(resources.refresh().reload);  // the same resources as the program carries
  rewrite(source, replaced(original, kButton, kMoved));
  EXPECT_TRUE(resources.refresh().reload);
}

TEST_F(Watch, WithoutASourceTheProgramsResourceFilesAreWatched) {
  const std::string own = dir.write("LOCK.EXE", TempDir::read(LATCHET_RSC));
  simulator::WatchedResources resources("", own, "test");
  EXPECT_FALSE(resources.sessionFile());
  EXPECT_EQ(resources.watched(), (std::vector<std::string>{own, dir.file("LOCK.Rsc")}));
  EXPECT_FALSE(resources.refresh().reload);
  dir.write("LOCK.Rsc", TempDir::read(LATCHET_RSC));  // the file beside it appears
  EXPECT_TRUE(resources.refresh().reload);
  EXPECT_FALSE(resources.refresh().reload);
}

// TMPDIR set to a directory of the test's while it lives.
class TempDirectoryIs {
 public:
  explicit TempDirectoryIs(const std::string& path) {
    if (const char* was = std::getenv("TMPDIR")) {
      was_ = was;
    }
    ::setenv("TMPDIR", path.c_str(), 1);
  }
  ~TempDirectoryIs() {
    if (was_) {
      ::setenv("TMPDIR", was_->c_str(), 1);
    } else {
      ::unsetenv("TMPDIR");
    }
  }
  TempDirectoryIs(const TempDirectoryIs&) = delete;
  TempDirectoryIs& operator=(const TempDirectoryIs&) = delete;

 private:
  std::optional<std::string> was_;
};

// The id of a process that has ended.
pid_t deadProcess() {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return pid;
}

TEST_F(Watch, ASignalEndsTheSessionAtItsNextInput) {
  // A script's run is ended; a person's device ends its input, and the program shuts down.
  for (const bool person : {false, true}) {
    SCOPED_TRACE(person ? "a person's device" : "a script");
    WatchedSession session(&latchet::main, source, program, "tap 320 200\ntap 320 200\n");
    if (person) {
      session.asAPersonsDevice();
    }
    session.before(2, [] { ::raise(SIGINT); });
    const simulator::RunEnd end = session.play();
    if (person) {
      ASSERT_FALSE(end.stopped) << end.stopped->message;
      EXPECT_TRUE(end.result.exited);
      EXPECT_EQ(end.result.status, 0);
    } else {
      ASSERT_TRUE(end.stopped);
      EXPECT_EQ(end.stopped->message, "interrupted by SIGINT: the session ends");
      EXPECT_EQ(end.stopped->status, 128 + SIGINT);
    }
    EXPECT_EQ(session.reloader().inputs().size(), 3U);  // the one under way when it came
  }
}

TEST_F(Watch, ASecondSignalEndsTheProcessAtOnceWithTheSessionsDirectoryRemoved) {
  int ends[2] = {-1, -1};
  ASSERT_EQ(::pipe(ends), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(ends[0]);
    const simulator::WatchedResources resources(source, program, "test");
    const std::string said = resources.directory() + "\n";
    [[maybe_unused]] const ssize_t n = ::write(ends[1], said.data(), said.size());
    ::raise(SIGTERM);  // caught: the session would end at its next input
    if (resources.interrupted() != SIGTERM) {
      ::_exit(3);
    }
    ::raise(SIGTERM);  // the program is busy: the process ends here
    ::_exit(4);
  }
  ::close(ends[1]);
  std::string directory;
  char c = 0;
  while (::read(ends[0], &c, 1) == 1 && c != '\n') {
    directory += c;
  }
  ::close(ends[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended with status " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  ASSERT_FALSE(directory.empty());
  EXPECT_FALSE(fs::exists(directory)) << directory;
}

TEST_F(Watch, ASessionStartsByRemovingTheDirectoriesOfSessionsWhoseProcessIsGone) {
  const std::string temp = dir.file("tmp");
  fs::create_directories(temp);
  const std::string dead = std::to_string(deadProcess());
  const std::string gone = dir.write("tmp/test-watch-" + dead + "-Ab12Cd/latchet", "old");
  // Kept: a session alive (process 1 always is), another application's, a name not of a session.
  const std::vector<std::string> kept = {
      dir.write("tmp/test-watch-1-Ab12Cd/latchet", "alive"),
      dir.write("tmp/other-watch-" + dead + "-Ab12Cd/other", "another's"),
      dir.write("tmp/test-watch-" + dead + "-Ab1/latchet", "not a session's"),
      dir.write("tmp/test-watch-" + dead + "-Ab12Cd-x/latchet", "not a session's"),
  };
  std::string own;
  {
    const TempDirectoryIs tmpdir(temp);
    const simulator::WatchedResources resources(source, program, "test");
    own = resources.directory();
    EXPECT_EQ(fs::path(own).parent_path(), fs::path(temp));
    EXPECT_EQ(fs::path(own).filename().string().rfind(
                  "test-watch-" + std::to_string(::getpid()) + "-", 0),
              0U)
        << own;
    EXPECT_TRUE(fs::exists(own));
  }
  EXPECT_FALSE(fs::exists(own));  // removed at the session's end
  EXPECT_FALSE(fs::exists(fs::path(gone).parent_path())) << gone;
  for (const std::string& file : kept) {
    EXPECT_TRUE(fs::exists(file)) << file;
  }
}

}  // namespace
