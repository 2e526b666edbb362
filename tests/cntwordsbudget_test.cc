// cntwords within its memory budget and within the limits of its host: the
// result is the same whatever the budget, nothing of its sorted runs
// outlives a run however it ends, and a limit on threads, memory or file
// size is one line and status 2, never a signal.

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "testing/programs.h"

namespace qm::testing {
namespace {

// Words from a vocabulary of `vocabulary`, some beyond ASCII and some that
// full upper-casing makes equal ("straße", "STRASSE"), `words` of them.
std::string VocabularyText(unsigned seed, size_t words, size_t vocabulary) {
  static const char* const kPieces[] = {"a", "b", "ss", "ß", "é", "n", "ǅ", "ǆ", "o",
                                        "-", "’", "ü",  "я", "t", "r", "e", "x", "Ω"};
  std::mt19937 random(seed);
  std::vector<std::string> vocabulary_words(vocabulary);
  for (std::string& word : vocabulary_words) {
    const size_t n = 2 + random() % 8;
    for (size_t k = 0; k < n; ++k) word += kPieces[random() % std::size(kPieces)];
  }
  std::string text;
  for (size_t w = 0; w < words; ++w) {
    text += vocabulary_words[random() % vocabulary];
    text += w % 12 == 11 ? "\r\n" : " ";
  }
  return text;
}

ProgramRun Cntwords(const Folder& folder, const std::vector<std::string>& args,
                    const Limits& limits = {}, const std::vector<std::string>& env = {}) {
  Command command;
  command.program = CNTWORDS_PATH;
  command.args = args;
  command.folder = folder.path();
  command.env = env;
  command.limits = limits;
  return RunProgram(command);
}

// One line of standard error that begins "cntwords: ".
void ExpectOneLine(const ProgramRun& run) {
  EXPECT_TRUE(run.err.starts_with("cntwords: ")) << run.err;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
}

TEST(BudgetTest, TheResultIsTheSameWhateverTheBudget) {
  const Folder folder;
  folder.Put({{"T.TXT", VocabularyText(3, 60000, 8000)}, {"tmp/", ""}});
  for (const std::vector<std::string>& format :
       {std::vector<std::string>{}, {"--format=tsv", "--sort=freq"}, {"--format=json"}}) {
    std::vector<std::string> args = format;
    args.push_back("T.TXT");
    const ProgramRun unbounded = Cntwords(folder, args);
    ASSERT_EQ(unbounded.status, 0) << unbounded.err;
    for (const char* jobs : {"--jobs=1", "--jobs=3"}) {
      for (const char* memory : {"--memory=16K", "--memory=256K"}) {
        SCOPED_TRACE(std::string(jobs) + " " + memory + " " + args[0]);
        std::vector<std::string> bounded = args;
        bounded.insert(bounded.end(), {jobs, memory, "--temporary-directory=tmp"});
        const ProgramRun run = Cntwords(folder, bounded);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, unbounded.out);
        EXPECT_EQ(folder.List().count("tmp/"), 1u);
        EXPECT_EQ(folder.List().size(), 2u);  // T.TXT and tmp/, empty
      }
    }
  }
}

TEST(BudgetTest, ATemporaryFolderThatTakesNoFilesIsOneLine) {
  const Folder folder;
  folder.Put({{"T.TXT", VocabularyText(4, 20000, 5000)}, {"FILE", ""}});
  const std::string missing = folder.Path("missing");
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> env;
    std::string err;
    int status;
  } cases[] = {
      {"a folder named that is missing",
       {"--temporary-directory=missing", "T.TXT"},
       {},
       "cntwords: missing: No such file or directory\n",
       2},
      {"a folder named that is a file",
       {"--temporary-directory=FILE", "T.TXT"},
       {},
       "cntwords: FILE: Not a directory\n",
       2},
      // TMPDIR is looked at only when a temporary is needed.
      {"TMPDIR missing, no temporary needed", {"T.TXT"}, {"TMPDIR=" + missing}, "", 0},
      {"TMPDIR missing, runs to write",
       {"--memory=16K", "--format=tsv", "T.TXT"},
       {"TMPDIR=" + missing},
       "cntwords: " + missing + ": No such file or directory\n",
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ProgramRun run = Cntwords(folder, c.args, {}, c.env);
    EXPECT_EQ(run.status, c.status);
    if (c.status == 0) {
      EXPECT_EQ(run.err.find("cntwords: ") == 0 ? "" : run.err, "");
    } else {
      EXPECT_EQ(run.err, c.err);
      EXPECT_EQ(run.out, "");
    }
  }
}

// Runs have no name: killed while it writes them, cntwords leaves nothing.
TEST(BudgetTest, NoRunOutlivesAKilledRun) {
  for (int signal_number : {SIGTERM, SIGKILL}) {
    SCOPED_TRACE(signal_number);
    const Folder folder;
    folder.Put({{"tmp/", ""}});
    const std::string fifo = folder.Path("IN");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int writer = open(fifo.c_str(), O_RDWR | O_CLOEXEC);  // opens at once
    ASSERT_GE(writer, 0);
    Command command;
    command.program = CNTWORDS_PATH;
    command.args = {"--memory=16K", "--temporary-directory=tmp", "--jobs=2"};
    command.folder = folder.path();
    command.input = fifo;
    StartedProgram started = StartProgram(command);
    const std::string text = VocabularyText(5, 60000, 20000);
    ASSERT_EQ(write(writer, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    kill(started.pid, signal_number);
    close(writer);
    const ProgramRun run = FinishProgram(started);
    EXPECT_EQ(run.status, -signal_number);
    unlink(fifo.c_str());
    EXPECT_EQ(folder.List(), (Files{{"tmp/", ""}}));
  }
}

// A limit on threads, memory or file size that the run meets ends it with
// status 2 and one line, never by a signal, its temporaries gone.
struct LimitCase {
  const char* name;
  std::vector<Limits> limits;
  std::vector<std::string> args;
};

void ExpectNoSignalAtAnyLimit(const LimitCase& c, bool as_another_user) {
  const Folder folder;
  folder.Put({{"T.TXT", VocabularyText(6, 300000, 40000)}, {"tmp/", ""}});
  if (as_another_user) {
    // Root is not held to RLIMIT_NPROC: the run is another user's, who
    // may read the text and write the folder of temporaries.
    chmod(folder.path().c_str(), 0755);
    chmod(folder.Path("T.TXT").c_str(), 0644);
    chmod(folder.Path("tmp").c_str(), 0777);
  }
  if (as_another_user) {
    Command probe;
    probe.program = CNTWORDS_PATH;
    probe.args = {"--version"};
    probe.folder = folder.path();
    probe.user = 65534;
    if (RunProgram(probe).status != 0) {
      GTEST_SKIP() << "user 65534 cannot run " << CNTWORDS_PATH
                   << " (a folder on its path is closed to others), and root is not held to "
                      "a limit on processes";
    }
  }
  int failed = 0;
  for (const Limits& limits : c.limits) {
    Command command;
    command.program = CNTWORDS_PATH;
    command.args = c.args;
    command.folder = folder.path();
    command.limits = limits;
    // The leak checker needs a thread of its own at the end.
    command.inherit_environment = false;
    for (const std::string& entry : ChildEnvironment()) {
      if (!entry.starts_with("ASAN_OPTIONS=")) command.env.push_back(entry);
    }
    command.env.push_back("ASAN_OPTIONS=detect_leaks=0");
    if (as_another_user) command.user = 65534;
    const ProgramRun run = RunProgram(command);
    SCOPED_TRACE(std::string(c.name) + ": processes " + std::to_string(limits.processes) +
                 ", KiB " + std::to_string(limits.address_space_kib) + ", file size " +
                 std::to_string(limits.file_size) + ": " + run.err);
    ASSERT_GE(run.status, 0);
    ASSERT_LE(run.status, 128);
    if (run.status == 127) continue;  // too little memory to load the program
    ASSERT_TRUE(run.status == 0 || run.status == 2);
    if (run.status == 2) {
      ++failed;
      ExpectOneLine(run);
      EXPECT_EQ(run.out, "");
    }
    ASSERT_EQ(folder.List().size(), 2u);  // T.TXT and tmp/, empty
  }
  EXPECT_GT(failed, 0) << c.name;
}

TEST(LimitsTest, AThreadThatCannotStartIsOneLine) {
  LimitCase c{"threads", {}, {"--jobs=15", "--format=tsv", "T.TXT"}};
  for (long processes : {1, 2, 3, 5, 8, 12, 16, 40}) c.limits.push_back({.processes = processes});
  ExpectNoSignalAtAnyLimit(c, geteuid() == 0);
}

TEST(LimitsTest, AFileSizeLimitOnTheRunsIsOneLine) {
  LimitCase c{"file size",
              {},
              {"--memory=16K", "--temporary-directory=tmp", "--jobs=3", "--format=tsv", "T.TXT"}};
  for (long bytes = 0; bytes <= 256 << 10; bytes += 32 << 10)
    c.limits.push_back({.file_size = bytes});
  ExpectNoSignalAtAnyLimit(c, false);
}

TEST(LimitsTest, AMemoryLimitIsOneLine) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_UNDEFINED__)
  GTEST_SKIP() << "the sanitizer run-time needs address space beyond these limits";
#endif
  for (const char* memory : {"--memory=16K", "--memory=50%"}) {
    LimitCase c{memory, {}, {memory, "--temporary-directory=tmp", "--format=tsv", "T.TXT"}};
    for (long mib : {16, 24, 32, 48, 64, 96, 128, 192, 256, 384}) {
      c.limits.push_back({.address_space_kib = mib << 10});
    }
    ExpectNoSignalAtAnyLimit(c, false);
  }
}

// The count holds one vocabulary: eight workers take about the memory of
// one, on a text whose words recur all through it.
TEST(MemoryTest, OneVocabularyWhateverTheJobs) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_UNDEFINED__)
  GTEST_SKIP() << "the sanitizer run-time's own memory hides the program's";
#endif
  const Folder folder;
  std::string text;
  std::mt19937 random(8);
  for (int w = 0; w < 6000000; ++w) {
    unsigned n = static_cast<unsigned>(random() % 700000);
    for (int k = 0; k < 6; ++k, n /= 26) text += static_cast<char>('a' + n % 26);
    text += w % 10 == 9 ? '\n' : ' ';
  }
  folder.Put({{"T.TXT", text}});
  text = std::string();
  const ProgramRun one = Cntwords(folder, {"--jobs=1", "--format=tsv", "-o", "ONE.TSV", "T.TXT"});
  const ProgramRun eight =
      Cntwords(folder, {"--jobs=8", "--format=tsv", "-o", "EIGHT.TSV", "T.TXT"});
  ASSERT_EQ(one.status, 0);
  ASSERT_EQ(eight.status, 0);
  EXPECT_EQ(ReadFile(folder.Path("ONE.TSV")), ReadFile(folder.Path("EIGHT.TSV")));
  EXPECT_LE(eight.peak_kib, one.peak_kib * 3 / 2)
      << one.peak_kib << " KiB with one job, " << eight.peak_kib << " with eight";
}

}  // namespace
}  // namespace qm::testing
