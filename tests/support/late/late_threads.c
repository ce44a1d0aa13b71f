/* Preloaded into a test (LD_PRELOAD) to make its threads late, as on a machine
   so busy that a thread or a signal handler gets its turn only much later:
   - a thread the process creates (its children's too) sleeps LATE_THREADS_MS
     (200 by default) before it starts, then runs under SCHED_IDLE, so beside
     a busy process on its CPU it gets only what that one leaves;
   - a handler installed with sigaction that runs on a thread other than the
     main one sleeps as long before it starts.
   A test that passes only because "the other thread has acted by now" fails
   under it. The main thread and its handlers keep their timing. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

static long delay_ns(void) {
  static long ns = -1;
  if (ns < 0) {
    const char* text = getenv("LATE_THREADS_MS");
    long ms = text ? atol(text) : 200;
    ns = (ms > 0 ? ms : 0) * 1000000L;
  }
  return ns;
}

/* Async-signal-safe; sleeps the whole delay through interruptions; keeps errno. */
static void be_late(void) {
  int saved = errno;
  long ns = delay_ns();
  struct timespec left = {ns / 1000000000L, ns % 1000000000L};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
  errno = saved;
}

typedef int create_fn(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
typedef int sigaction_fn(int, const struct sigaction*, struct sigaction*);

struct late_start {
  void* (*run)(void*);
  void* arg;
};

static void* start_late(void* p) {
  struct late_start start = *(struct late_start*)p;
  free(p);
  struct sched_param idle = {0};
  int saved = errno;
  sched_setscheduler(0, SCHED_IDLE, &idle);
  errno = saved;
  be_late();
  return start.run(start.arg);
}

int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*run)(void*), void* arg) {
  static create_fn* next;
  if (!next) next = (create_fn*)dlsym(RTLD_NEXT, "pthread_create");
  struct late_start* start = malloc(sizeof *start);
  if (!start) return next(thread, attr, run, arg);
  start->run = run;
  start->arg = arg;
  int rc = next(thread, attr, start_late, start);
  if (rc != 0) free(start);
  return rc;
}

/* The handlers the process asked for, by signal. */
static struct sigaction wanted[_NSIG];

static int on_main_thread(void) { return syscall(SYS_gettid) == getpid(); }

static void late_handler(int signo, siginfo_t* info, void* context) {
  if (!on_main_thread()) be_late();
  const struct sigaction* a = &wanted[signo];
  if (a->sa_flags & SA_SIGINFO)
    a->sa_sigaction(signo, info, context);
  else if (a->sa_handler != SIG_DFL && a->sa_handler != SIG_IGN)
    a->sa_handler(signo);
}

static int is_handler(const struct sigaction* a) {
  return (a->sa_flags & SA_SIGINFO) || (a->sa_handler != SIG_DFL && a->sa_handler != SIG_IGN);
}

int sigaction(int signo, const struct sigaction* act, struct sigaction* old) {
  static sigaction_fn* next;
  if (!next) next = (sigaction_fn*)dlsym(RTLD_NEXT, "sigaction");
  if (signo <= 0 || signo >= _NSIG) return next(signo, act, old);
  struct sigaction before;
  struct sigaction wrapped;
  const struct sigaction* use = act;
  struct sigaction previous = wanted[signo];
  if (act && is_handler(act)) {
    wanted[signo] = *act;
    wrapped = *act;
    wrapped.sa_flags |= SA_SIGINFO;
    wrapped.sa_sigaction = late_handler;
    use = &wrapped;
  }
  int rc = next(signo, use, &before);
  if (rc != 0) {
    wanted[signo] = previous;
    return rc;
  }
  if (old) *old = ((before.sa_flags & SA_SIGINFO) && before.sa_sigaction == late_handler) ? previous : before;
  return 0;
}
