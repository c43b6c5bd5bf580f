// Runs a command and prints its wall time, CPU time (user + system) and peak
// resident memory, as seen by the kernel:
//
//   bench_measure COMMAND [ARG...]
//   -> "wall 1.234 s  cpu 0.567 s  peak 12.3 MB  exit 0" on standard error
//
// The command's own output passes through untouched.

#include <chrono>
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char* argv[])
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_measure COMMAND [ARG...]\n");
        return 2;
    }
    const auto tStart = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0)
        return 2;
    if (pid == 0) {
        execvp(argv[1], argv + 1);
        _exit(127);
    }
    int iStatus = 0;
    rusage oUsage{};
    if (wait4(pid, &iStatus, 0, &oUsage) < 0)
        return 2;
    const double dWall = std::chrono::duration<double>(std::chrono::steady_clock::now() - tStart).count();
    const double dCpu = double(oUsage.ru_utime.tv_sec + oUsage.ru_stime.tv_sec) +
                        double(oUsage.ru_utime.tv_usec + oUsage.ru_stime.tv_usec) / 1e6;
    const int iExit = WIFEXITED(iStatus) ? WEXITSTATUS(iStatus) : 128 + WTERMSIG(iStatus);
    std::fprintf(stderr, "wall %.3f s  cpu %.3f s  peak %.1f MB  exit %d\n", dWall, dCpu,
                 double(oUsage.ru_maxrss) / 1024.0, iExit);
    return iExit;
}
