#include "media/Confinement.h"

#include <fcntl.h>
#include <linux/landlock.h>
#include <sched.h>
#include <seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "core/Error.h"
#include "media/DecoderProtocol.h"

namespace kesta {
namespace {

// The ruleset attribute as the newest kernels read it (file rights, network
// rights, scopes); older kernels accept it while the fields they do not know are 0.
struct RulesetAttributes {
  std::uint64_t handled_access_fs = 0;
  std::uint64_t handled_access_net = 0;
  std::uint64_t scoped = 0;
};

int CreateRuleset(const RulesetAttributes& attributes) {
  return static_cast<int>(syscall(SYS_landlock_create_ruleset, &attributes, sizeof attributes, 0U));
}

int LandlockVersion() {
  const long version = syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
  return version < 0 ? 0 : static_cast<int>(version);
}

// Every bit of one field the running kernel accepts: the rights of its own
// ABI, also those newer than this program's headers.
std::uint64_t KnownBits(std::uint64_t RulesetAttributes::*field) {
  std::uint64_t known = 0;
  for (int bit = 0; bit < 64; ++bit) {
    RulesetAttributes probe;
    probe.*field = std::uint64_t{1} << bit;
    const int fd = CreateRuleset(probe);
    if (fd >= 0) {
      known |= probe.*field;
      close(fd);
    }
  }
  return known;
}

[[noreturn]] void Fail(const std::string& step) { throw Error(step + ": " + std::strerror(errno)); }

void SetLimit(int resource, rlim_t value) {
  const rlimit limit{value, value};
  if (setrlimit(resource, &limit) != 0) Fail("setrlimit");
}

// The address space mapped now, from /proc (read before Landlock closes it).
std::int64_t MappedBytes() {
  std::FILE* file = std::fopen("/proc/self/statm", "re");
  if (file == nullptr) return 0;
  unsigned long long pages = 0;
  const int read = std::fscanf(file, "%llu", &pages);
  std::fclose(file);
  return read == 1 ? static_cast<std::int64_t>(pages) * sysconf(_SC_PAGESIZE) : 0;
}

void LimitResources(const DecoderConfinement& confinement) {
  if (confinement.MemoryBytes > 0) SetLimit(RLIMIT_AS, static_cast<rlim_t>(MappedBytes() + confinement.MemoryBytes));
  if (confinement.CpuSeconds > 0) {
    // The soft limit sends SIGXCPU, the hard one a second later SIGKILL.
    const rlimit cpu{static_cast<rlim_t>(confinement.CpuSeconds), static_cast<rlim_t>(confinement.CpuSeconds + 1)};
    if (setrlimit(RLIMIT_CPU, &cpu) != 0) Fail("setrlimit");
  }
  SetLimit(RLIMIT_CORE, 0);
  // Up to the hard limit, so the shared pictures can grow under a caller's lower soft one.
  rlimit file_size{};
  getrlimit(RLIMIT_FSIZE, &file_size);
  SetLimit(RLIMIT_FSIZE, file_size.rlim_max);
  SetLimit(RLIMIT_NOFILE, 8);  // the five it was started with, and room for none it could use
}

void RestrictFiles() {
  if (LandlockVersion() == 0) return;  // ConfinementGaps says so
  RulesetAttributes attributes;
  attributes.handled_access_fs = KnownBits(&RulesetAttributes::handled_access_fs);
  attributes.handled_access_net = KnownBits(&RulesetAttributes::handled_access_net);
  attributes.scoped = KnownBits(&RulesetAttributes::scoped);
  const int ruleset = CreateRuleset(attributes);
  if (ruleset < 0) Fail("landlock_create_ruleset");
  // No rule is added: every handled right is denied everywhere.
  const long restricted = syscall(SYS_landlock_restrict_self, ruleset, 0U);
  close(ruleset);
  if (restricted != 0) Fail("landlock_restrict_self");
}

struct FilterDeleter {
  void operator()(void* filter) const { seccomp_release(filter); }
};

// What decoding needs: memory, threads, time, reading the movie and the
// requests, writing answers, and ending.
constexpr int kAllowed[] = {
    SCMP_SYS(read),           SCMP_SYS(write),         SCMP_SYS(readv),          SCMP_SYS(writev),
    SCMP_SYS(pread64),        SCMP_SYS(lseek),         SCMP_SYS(close),          SCMP_SYS(fstat),
    SCMP_SYS(mmap),           SCMP_SYS(munmap),        SCMP_SYS(mremap),         SCMP_SYS(mprotect),
    SCMP_SYS(brk),            SCMP_SYS(madvise),       SCMP_SYS(futex),          SCMP_SYS(set_robust_list),
    SCMP_SYS(rseq),           SCMP_SYS(set_tid_address), SCMP_SYS(exit),         SCMP_SYS(exit_group),
    SCMP_SYS(rt_sigaction),   SCMP_SYS(rt_sigprocmask), SCMP_SYS(rt_sigreturn),  SCMP_SYS(sigaltstack),
    SCMP_SYS(gettid),         SCMP_SYS(getpid),        SCMP_SYS(tgkill),         SCMP_SYS(clock_gettime),
    SCMP_SYS(clock_getres),   SCMP_SYS(gettimeofday),  SCMP_SYS(nanosleep),      SCMP_SYS(clock_nanosleep),
    SCMP_SYS(sched_yield),    SCMP_SYS(sched_getaffinity), SCMP_SYS(getrandom),  SCMP_SYS(getrusage),
    SCMP_SYS(sysinfo),        SCMP_SYS(membarrier),    SCMP_SYS(fcntl),
    // An anonymous pipe reaches nothing; the sanitizers test memory for readability through one.
    SCMP_SYS(pipe2),
};

void Rule(scmp_filter_ctx filter, std::uint32_t action, int call, std::vector<scmp_arg_cmp> conditions = {}) {
  const int result = seccomp_rule_add_array(filter, action, call, static_cast<unsigned>(conditions.size()),
                                            conditions.empty() ? nullptr : conditions.data());
  if (result != 0) {
    errno = -result;
    Fail("seccomp_rule_add");
  }
}

// One condition on a call's argument; libseccomp's own macros are C compound literals.
scmp_arg_cmp Argument(unsigned index, scmp_compare op, scmp_datum_t a, scmp_datum_t b = 0) {
  scmp_arg_cmp condition{};
  condition.arg = index;
  condition.op = op;
  condition.datum_a = a;
  condition.datum_b = b;
  return condition;
}

void FilterSystemCalls() {
  const std::unique_ptr<void, FilterDeleter> filter(seccomp_init(SCMP_ACT_ERRNO(EPERM)));
  if (!filter) throw Error("seccomp_init failed");
  for (const int call : kAllowed) Rule(filter.get(), SCMP_ACT_ALLOW, call);
  // A thread, never a new process.
  Rule(filter.get(), SCMP_ACT_ALLOW, SCMP_SYS(clone), {Argument(0, SCMP_CMP_MASKED_EQ, CLONE_THREAD, CLONE_THREAD)});
  // clone3's flags sit in memory a filter cannot read; ENOSYS makes the C library fall back to clone.
  Rule(filter.get(), SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(clone3));
  // Growing the shared pictures, and no other file.
  Rule(filter.get(), SCMP_ACT_ALLOW, SCMP_SYS(ftruncate), {Argument(0, SCMP_CMP_EQ, kPicturesFd)});
  // Status of an open descriptor only (the C library's fstat), and reading limits without setting them.
  Rule(filter.get(), SCMP_ACT_ALLOW, SCMP_SYS(newfstatat), {Argument(3, SCMP_CMP_MASKED_EQ, AT_EMPTY_PATH, AT_EMPTY_PATH)});
  Rule(filter.get(), SCMP_ACT_ALLOW, SCMP_SYS(prlimit64), {Argument(2, SCMP_CMP_EQ, 0)});
  // Libraries that look for a file on their own are told no, as Landlock would.
  for (const int call : {SCMP_SYS(open), SCMP_SYS(openat), SCMP_SYS(openat2), SCMP_SYS(creat)}) {
    Rule(filter.get(), SCMP_ACT_ERRNO(EACCES), call);
  }
  const int loaded = seccomp_load(filter.get());
  if (loaded == -EINVAL && prctl(PR_GET_SECCOMP) < 0) return;  // a kernel without filters: ConfinementGaps says so
  if (loaded != 0) {
    errno = -loaded;
    Fail("seccomp_load");
  }
}

bool SeccompFiltersAvailable() {
  // PR_GET_SECCOMP fails with EINVAL on a kernel built without seccomp.
  return prctl(PR_GET_SECCOMP) >= 0 && seccomp_api_get() >= 1;
}

}  // namespace

void ConfineDecoderProcess(const DecoderConfinement& confinement) {
  LimitResources(confinement);
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) Fail("no_new_privs");
  RestrictFiles();
  FilterSystemCalls();
}

std::string ConfinementGaps() {
  std::string missing;
  if (LandlockVersion() == 0) missing = "Landlock";
  if (!SeccompFiltersAvailable()) missing += missing.empty() ? "seccomp filters" : " and seccomp filters";
  if (missing.empty()) return {};
  return "this kernel offers no " + missing + ": movies are decoded in helper processes under resource limits only";
}

}  // namespace kesta
