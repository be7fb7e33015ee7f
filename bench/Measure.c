/* Measure.c - runs one program and writes its wall time and its own peak
 * RSS to a file, as /usr/bin/time would.
 *
 *   shelver_bench_measure RESULT PROGRAM [ARGS...]
 *
 * The benchmark holds hundreds of MB of generated files, and a child it
 * starts directly inherits that peak: Linux carries the peak RSS of the
 * memory a process had before its exec into the new program's figure, and
 * a spawned child has its parent's. This small process starts the program
 * from its own few pages, so getrusage of the grandchild is the program's
 * alone. RESULT gets "SECONDS MAXRSS_KIB CPU_SECONDS" (wall time, peak
 * RSS, user and system time); the exit status is the program's (126 when
 * it could not be started).
 */
#define _GNU_SOURCE
#include <stdio.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double Now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

int main(int argc, char **argv) {
  struct rusage usage;
  int status = 0;
  double fStart, fWall, fCpu;
  pid_t pid;
  FILE *f;
  if (argc < 3) {
    fprintf(stderr, "usage: shelver_bench_measure RESULT PROGRAM [ARGS...]\n");
    return 126;
  }
  fStart = Now();
  pid = fork();
  if (pid < 0) {
    perror("shelver_bench_measure: fork");
    return 126;
  }
  if (pid == 0) {
    execv(argv[2], argv + 2);
    perror("shelver_bench_measure: exec");
    _exit(126);
  }
  if (wait4(pid, &status, 0, &usage) != pid) {
    perror("shelver_bench_measure: wait4");
    return 126;
  }
  f = fopen(argv[1], "w");
  fWall = Now() - fStart;
  fCpu = (double)(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         (double)(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  if (!f || fprintf(f, "%.6f %ld %.6f\n", fWall, usage.ru_maxrss, fCpu) < 0 ||
      fclose(f)) {
    perror("shelver_bench_measure: the result");
    return 126;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 126;
}
