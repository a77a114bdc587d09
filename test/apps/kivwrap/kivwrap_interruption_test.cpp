#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <fstream>
#include <string>
#include <vector>

#include "test/support/apps/program_run_support.h"
#include "test/support/test_util.h"

using namespace std;

// A signal that stops a wrap part way ends it on the path of a failed run: every output the run
// made is removed, each removal is said, and the exit code is 128 + the signal. The input is a
// FIFO that the test feeds and then keeps open with no data, so the signal is sent while kivwrap
// provably waits in a read inside its frame loop: it has taken far more sound than any set-up
// reads, and the input has not ended. A read that the signal did not break off would wait forever.

namespace {

// Raw 16-bit mono PCM pushed into the FIFO before the signal: over a thousand edit units at
// 25 Hz, beyond the pipe's and the reader's buffers, and not a whole number of them.
const size_t BEFORE_SIGNAL = 4000000;
// How long a run may take to end after the signal: far more than it needs under any load.
const int EXIT_BOUND_SECONDS = 20;

struct Row {
  const char *name;
  vector<string> args;  // the input is "in.pcm"
  int signal;
  vector<string> removed;  // relative to the work directory, in the order they are removed
  bool named_absolute;     // the bundle writer names its files by their absolute paths
};

// Writes the bytes to the FIFO; false when the reader went away first.
bool feed(int fd, size_t size) {
  vector<char> zeros(65536, 0);
  while (size > 0) {
    ssize_t n = write(fd, zeros.data(), min(size, zeros.size()));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    size -= (size_t)n;
  }
  return true;
}

// Opens the FIFO for writing once kivwrap has opened it for reading; -1 when kivwrap ended
// before it did.
int open_when_read(const string &fifo, pid_t pid) {
  while (true) {
    int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) {
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
      return fd;
    }
    if (waitpid(pid, nullptr, WNOHANG) != 0) return -1;
    usleep(1000);
  }
}

// Whether the process waits in a read of the FIFO (the writer end is fd) that holds no byte:
// its system call is a read of a descriptor that is the FIFO, and it sleeps.
bool blocked_on_empty_fifo(pid_t pid, int fd, const string &fifo) {
  int queued = -1;
  if (ioctl(fd, FIONREAD, &queued) != 0 || queued != 0) return false;
  long call = -1, read_fd = -1;
  ifstream syscall_file("/proc/" + to_string(pid) + "/syscall");
  if (!(syscall_file >> call >> hex >> read_fd) || call != SYS_read) return false;
  struct stat fifo_stat, fd_stat;
  if (stat(fifo.c_str(), &fifo_stat) != 0 ||
      stat(("/proc/" + to_string(pid) + "/fd/" + to_string(read_fd)).c_str(), &fd_stat) != 0 ||
      fd_stat.st_ino != fifo_stat.st_ino || fd_stat.st_dev != fifo_stat.st_dev)
    return false;
  string stat_text;
  getline(ifstream("/proc/" + to_string(pid) + "/stat"), stat_text);
  size_t name_end = stat_text.rfind(')');
  return name_end != string::npos && stat_text.compare(name_end, 4, ") S ") == 0;
}

// Waits until the process is blocked on the empty FIFO; false when it ended first.
bool wait_until_blocked(pid_t pid, int fd, const string &fifo) {
  while (!blocked_on_empty_fifo(pid, fd, fifo)) {
    if (waitpid(pid, nullptr, WNOHANG) != 0) return false;
    usleep(1000);
  }
  return true;
}

// Waits for the process to end within the bound, its status in *status; false (the process
// killed) when it did not.
bool wait_for_exit(pid_t pid, int bound_seconds, int *status) {
  for (int waited_ms = 0; waited_ms < bound_seconds * 1000; waited_ms += 10) {
    if (waitpid(pid, status, WNOHANG) == pid) return true;
    usleep(10000);
  }
  kill(pid, SIGKILL);
  waitpid(pid, status, 0);
  return false;
}

// The names in the directory other than the input and the capture folder.
vector<string> left_behind(const string &dir) {
  vector<string> names;
  DIR *d = opendir(dir.c_str());
  if (!d) return names;
  while (struct dirent *entry = readdir(d)) {
    string name = entry->d_name;
    if (name != "." && name != ".." && name != "in.pcm" && name != ".capture") names.push_back(name);
  }
  closedir(d);
  return names;
}

}  // namespace

TEST(KivwrapInterruptionTest, SignalMidRunRemovesEveryOutput) {
  signal(SIGPIPE, SIG_IGN);  // kivwrap may close the FIFO while the test still feeds it
  // what a process waits in is seen here; without it the wait for the block would never end
  ASSERT_TRUE(ifstream("/proc/self/syscall").good()) << "/proc/<pid>/syscall cannot be read";
  const Row ROWS[] = {
      {"op1a_sigint", {"-t", "op1a", "-o", "out.mxf"}, SIGINT, {"out.mxf"}, false},
      {"avid_sigint", {"-t", "avid", "-o", "clip", "--audio-chan", "2"}, SIGINT, {"clip_a1.mxf", "clip_a2.mxf"}, false},
      {"as02_sigint", {"-t", "as02", "-o", "b"}, SIGINT, {"b/b.mxf", "b/media/b_a0.mxf", "b/media", "b"}, true},
      {"wave_sigterm", {"-t", "wave", "-o", "out.wav"}, SIGTERM, {"out.wav"}, false},
      {"op1a_sighup", {"-t", "op1a", "-o", "out.mxf"}, SIGHUP, {"out.mxf"}, false},
  };
  for (const Row &row : ROWS) {
    SCOPED_TRACE(row.name);
    string dir = kiv_test::MakeWorkDir({});
    string fifo = dir + "/in.pcm";
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    vector<string> args = row.args;
    args.push_back("--pcm");
    args.push_back("in.pcm");

    string out_path = dir + "/.capture/stdout", err_path = dir + "/.capture/stderr";
    pid_t pid = fork();
    if (pid == 0) {
      int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 || chdir(dir.c_str()) != 0) _exit(127);
      signal(SIGPIPE, SIG_DFL);
      vector<char *> argv = {(char *)KIVWRAP_PATH};
      for (const string &arg : args) argv.push_back((char *)arg.c_str());
      argv.push_back(nullptr);
      execv(KIVWRAP_PATH, argv.data());
      _exit(127);
    }
    ASSERT_GT(pid, 0);
    int fd = open_when_read(fifo, pid);
    bool blocked = fd >= 0 && feed(fd, BEFORE_SIGNAL) && wait_until_blocked(pid, fd, fifo);
    EXPECT_TRUE(blocked) << "kivwrap ended before the signal:\n" << kiv_test::ReadFileText(err_path);
    kill(pid, row.signal);
    int status = 0;
    bool exited = wait_for_exit(pid, EXIT_BOUND_SECONDS, &status);
    if (fd >= 0) close(fd);  // only now: the writer end stays open, so a restarted read never ends
    ASSERT_TRUE(exited) << "kivwrap still waited " << EXIT_BOUND_SECONDS << " s after the signal";
    string log = kiv_test::ReadFileText(out_path) + kiv_test::ReadFileText(err_path);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << "\n" << log;
    EXPECT_EQ(128 + row.signal, WEXITSTATUS(status)) << log;
    // the read that the signal broke off is no read failure
    EXPECT_EQ(string::npos, log.find("Failed to read")) << log;

    string expected;
    for (const string &name : row.removed) {
      string path = row.named_absolute ? dir + "/" + name : name;
      expected +=
          "ERROR: Interrupted (signal " + to_string(row.signal) + "); removed the incomplete output '" + path + "'\n";
    }
    EXPECT_NE(string::npos, log.find(expected)) << log;
    EXPECT_EQ(vector<string>(), left_behind(dir)) << log;
  }
}
