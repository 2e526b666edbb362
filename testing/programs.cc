#include "testing/programs.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <filesystem>

#include <gtest/gtest.h>

namespace qm::testing {

namespace stdfs = std::filesystem;

void Folder::Put(const Files& files) const {
  for (const auto& [name, bytes] : files) {
    const stdfs::path target = stdfs::path(path()) / name;
    if (!name.empty() && name.back() == '/') {
      stdfs::create_directories(target);
      continue;
    }
    stdfs::create_directories(target.parent_path());
    WriteFile(target.string(), bytes);
  }
}

Files Folder::List() const {
  Files files;
  for (const stdfs::directory_entry& entry : stdfs::recursive_directory_iterator(path())) {
    std::string name = stdfs::relative(entry.path(), path()).generic_string();
    if (entry.is_directory()) {
      files[name + "/"] = "";
    } else {
      files[name] = ReadFile(entry.path().string());
    }
  }
  return files;
}

ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::string& folder, const Limits& limits) {
  int out[2];
  if (pipe(out) != 0) {
    ADD_FAILURE() << "pipe failed";
    return {};
  }
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    // Only async-signal-safe calls until exec.
    if (chdir(folder.c_str()) != 0) _exit(126);
    const int nothing = open("/dev/null", O_RDONLY);
    if (nothing < 0 || dup2(nothing, 0) < 0 || dup2(out[1], 1) < 0) _exit(126);
    // Nothing else stays open, so the limit on descriptors counts from 3.
    for (int fd = 3; fd < 4096; ++fd) close(fd);
    if (limits.file_size >= 0) {
      signal(SIGXFSZ, SIG_DFL);
      const rlimit limit{static_cast<rlim_t>(limits.file_size),
                         static_cast<rlim_t>(limits.file_size)};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
    }
    if (limits.free_descriptors >= 0) {
      const auto n = static_cast<rlim_t>(3 + limits.free_descriptors);
      const rlimit limit{n, n};
      if (setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(126);
    }
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  close(out[1]);
  ProgramRun run;
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(out[0], buffer, sizeof buffer);
    if (got > 0) {
      run.out.append(buffer, static_cast<size_t>(got));
    } else if (got == 0 || errno != EINTR) {
      break;
    }
  }
  close(out[0]);
  int status = 0;
  rusage usage{};
  while (wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  run.peak_kib = usage.ru_maxrss;
  return run;
}

void CheckToolCase(const std::string& program, const ToolCase& c) {
  SCOPED_TRACE(c.name);
  Folder folder;
  folder.Put(c.before);
  const ProgramRun run = RunProgram(program, c.args, folder.path());
  EXPECT_EQ(run.out, c.out);
  EXPECT_EQ(run.status, c.status);
  Files expected = c.before;
  for (const auto& [name, bytes] : c.changed) expected[name] = bytes;
  EXPECT_EQ(folder.List(), expected);
}

void PrintTo(const ToolCase& c, std::ostream* out) {
  *out << c.name;
}

std::string CaseName(std::string_view text) {
  std::string name;
  for (const char c : text) {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      name += c;
    } else if (name.empty() || name.back() != '_') {
      name += '_';
    }
  }
  return name;
}

std::string FallingEntries(int n) {
  std::string bytes;
  for (int i = n; i > 0; --i) {
    const std::string number = std::to_string(i);
    bytes.append("W").append(5 - number.size(), '0').append(number).append(", 1\r\n");
  }
  return bytes;
}

}  // namespace qm::testing
