#include "line_driver.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <new>

namespace {

// Standard input is read, and standard output written, in blocks of this many bytes.
constexpr std::size_t DRIVER_BLOCK = std::size_t{1} << 16;

void driver_say(std::string_view program, std::string_view what) {
  std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(program.size()), program.data(), static_cast<int>(what.size()),
               what.data());
}

// Writes all of `bytes` to `fd`; false with the system's error number in `error` when the file refuses them.
bool driver_write_all(int fd, std::string_view bytes, int& error) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// The program name the terminate hook reports with, and the handler it stands in front of.
std::string_view g_program;
std::terminate_handler g_previous_terminate = nullptr;

// An allocation failure that nothing caught (it left a function that may not throw, or a destructor) ends the
// driver with one line instead of the runtime's abort and core file; anything else goes to the usual handler.
[[noreturn]] void driver_on_terminate() {
  bool out_of_memory = false;
  if (std::exception_ptr e = std::current_exception()) {
    try {
      std::rethrow_exception(e);
    } catch (const std::bad_alloc&) {
      out_of_memory = true;
    } catch (...) {
    }
  }
  if (out_of_memory) {
    driver_say(g_program, "out of memory");
    std::_Exit(1);
  }
  if (g_previous_terminate) g_previous_terminate();
  std::abort();
}

// From here on an allocation failure that nothing catches ends the driver `program` with its own line.
void driver_catch_terminate(std::string_view program) {
  g_program = program;
  if (std::get_terminate() != driver_on_terminate) g_previous_terminate = std::set_terminate(driver_on_terminate);
}

// Standard input as lines, read a block at a time.
class DriverInput {
 public:
  enum class Got { Line, End, Failed };

  // The next line into `line`, without its line feed. `before_wait` runs before every read of standard input,
  // which may wait for more; when it answers false nothing is read and the answer is Failed with `error` 0.
  // An allocation failure while the line grows escapes as std::bad_alloc.
  template <typename BeforeWait>
  Got next(std::string& line, BeforeWait&& before_wait) {
    line.clear();
    bool any = false;
    for (;;) {
      if (pos_ == end_) {
        if (eof_) return any ? Got::Line : Got::End;
        if (!before_wait()) return Got::Failed;
        ssize_t n = ::read(STDIN_FILENO, buffer_.get(), DRIVER_BLOCK);
        if (n < 0) {
          if (errno == EINTR) continue;
          error = errno;
          return Got::Failed;
        }
        pos_ = 0;
        end_ = static_cast<std::size_t>(n);
        eof_ = n == 0;
        continue;
      }
      const char* start = buffer_.get() + pos_;
      const void* feed = std::memchr(start, '\n', end_ - pos_);
      std::size_t take = feed ? static_cast<std::size_t>(static_cast<const char*>(feed) - start) : end_ - pos_;
      line.append(start, take);
      any = true;
      pos_ += take;
      if (feed) {
        ++pos_;
        return Got::Line;
      }
    }
  }

  int error = 0;

 private:
  std::unique_ptr<char[]> buffer_ = std::make_unique<char[]>(DRIVER_BLOCK);
  std::size_t pos_ = 0, end_ = 0;
  bool eof_ = false;
};

}  // namespace

std::optional<std::string> driver_read_file(const std::string& path, std::size_t max_bytes) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  // A regular file says its size: one past the bound is refused unread. Others (devices, pipes) are read up to
  // one block past it.
  struct stat file;
  if (::fstat(fd, &file) == 0 && S_ISREG(file.st_mode) && static_cast<std::uintmax_t>(file.st_size) > max_bytes) {
    ::close(fd);
    return std::nullopt;
  }
  std::string text;
  char block[DRIVER_BLOCK];
  bool ok = true;
  for (;;) {
    ssize_t n = ::read(fd, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    if (text.size() + static_cast<std::size_t>(n) > max_bytes) {
      ok = false;
      break;
    }
    text.append(block, static_cast<std::size_t>(n));
  }
  ::close(fd);
  if (!ok) return std::nullopt;
  return text;
}

std::optional<Model> driver_load_pack(std::string_view program, const std::string& path) {
  std::optional<std::string> text = driver_read_file(path, DRIVER_PACK_MAX_BYTES);
  if (!text) {
    driver_say(program, "cannot read " + path);
    return std::nullopt;
  }
  PackLoaded loaded = pack_load_text(*text);
  if (!loaded.ok()) {
    driver_say(program, "the pack does not load: " + loaded.error);
    return std::nullopt;
  }
  return std::move(loaded.model);
}

int driver_main(std::string_view program, int argc, char** argv, int (*run)(int argc, char** argv)) {
  // A write to a pipe whose reader has gone fails with EPIPE instead of stopping the process unannounced.
  std::signal(SIGPIPE, SIG_IGN);
  driver_catch_terminate(program);
  try {
    return run(argc, argv);
  } catch (const std::bad_alloc&) {
    driver_say(program, "out of memory");
    return 1;
  }
}

int driver_lines(std::string_view program, const DriverAnswer& answer) {
  driver_catch_terminate(program);

  DriverInput input;
  std::string pending;  // answered, not yet written
  int write_error = 0;
  auto flush = [&] {
    bool ok = driver_write_all(STDOUT_FILENO, pending, write_error);
    pending.clear();
    return ok;
  };
  std::string line;
  std::uint64_t number = 0;
  // Ends the run: the answers so far written as far as they go, then the reason.
  auto stop = [&](std::string_view why) {
    std::string().swap(line);
    if (write_error == 0) flush();
    driver_say(program, why);
    return 1;
  };
  auto out_of_memory = [&](const char* doing) {
    std::string().swap(line);
    char why[64];
    std::snprintf(why, sizeof why, "out of memory %s line %" PRIu64, doing, number);
    return stop(why);
  };
  auto write_failed = [&] { return stop(std::string("cannot write the output: ") + std::strerror(write_error)); };

  for (;;) {
    DriverInput::Got got;
    ++number;
    try {
      got = input.next(line, flush);
    } catch (const std::bad_alloc&) {
      return out_of_memory("reading");
    }
    if (got == DriverInput::Got::End) break;
    if (got == DriverInput::Got::Failed) {
      if (write_error) return write_failed();
      return stop(std::string("cannot read the input: ") + std::strerror(input.error));
    }
    std::size_t kept = pending.size();
    std::optional<std::string> why;
    try {
      why = answer(line, pending);
    } catch (const std::bad_alloc&) {
      pending.resize(kept);
      return out_of_memory("answering");
    }
    if (why) return stop(*why);
    if (pending.size() >= DRIVER_BLOCK && !flush()) return write_failed();
  }
  if (!flush()) return write_failed();
  return 0;
}
