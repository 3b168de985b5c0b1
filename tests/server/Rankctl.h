#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

// What one run of rankctl gave: its exit status (-1 when it did not exit normally) and its
// standard output.
struct TRankctlRun {
    int Status = -1;
    std::string Out;
};

// Runs rankctl with the arguments (each quoted for the shell) and collects its standard output.
inline TRankctlRun Rankctl(const std::vector<std::string>& Args) {
    std::string command = RANKCTL_PATH;
    for (const auto& arg : Args) {
        command += " '";
        for (const char c : arg)
            command += c == '\'' ? std::string("'\\''") : std::string(1, c);
        command += "'";
    }
    command += " 2>/dev/null";
    TRankctlRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return run;
    char buffer[512];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        run.Out.append(buffer, n);
    const int status = ::pclose(pipe);
    run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}
