#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

// A scratch folder of its own for each test, removed afterwards.
class TScratchDir {
public:
    TScratchDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "shizuku-rank-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        FPath = pattern;
    }
    ~TScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(FPath, ec);
    }
    TScratchDir(const TScratchDir&) = delete;
    TScratchDir& operator=(const TScratchDir&) = delete;
    std::filesystem::path operator/(const std::string& name) const { return FPath / name; }

private:
    std::filesystem::path FPath;
};

// The real ranking-server program on a loopback port of its own (the system picks a free one;
// the server prints its address once it listens). The access log goes to logFile.
class TServerProcess {
public:
    TServerProcess(const std::string& dbFile, const std::string& logFile) : FDb(dbFile), FLog(logFile) {
        Start();
    }
    ~TServerProcess() { Stop(SIGTERM); }
    TServerProcess(const TServerProcess&) = delete;
    TServerProcess& operator=(const TServerProcess&) = delete;

    const std::string& Url() const { return FUrl; }
    pid_t Pid() const { return FPid; }

    void Start() {
        int out[2];
        if (::pipe(out) != 0)
            throw std::runtime_error("pipe failed");
        FPid = ::fork();
        if (FPid == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            const int log = ::open(FLog.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            if (log >= 0)
                ::dup2(log, STDERR_FILENO);
            ::close(out[0]);
            ::execl(RANKING_SERVER_PATH, RANKING_SERVER_PATH, "--listen", "127.0.0.1:0", "--db", FDb.c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(out[1]);
        // "ranking-server: listening on http://127.0.0.1:PORT/path (database ...)"
        std::string line;
        pollfd p{out[0], POLLIN, 0};
        while (line.find('\n') == std::string::npos && ::poll(&p, 1, 20000) > 0) {
            char buffer[256];
            const ssize_t n = ::read(out[0], buffer, sizeof buffer);
            if (n <= 0)
                break;
            line.append(buffer, static_cast<size_t>(n));
        }
        ::close(out[0]);
        const size_t from = line.find("http://");
        const size_t to = line.find(' ', from);
        if (from == std::string::npos || to == std::string::npos) {
            Stop(SIGKILL);
            throw std::runtime_error("ranking-server did not start: " + line);
        }
        FUrl = line.substr(from, to - from);
    }

    // Sends the signal and waits for the process; returns its wait status.
    int Stop(int signal) {
        int status = 0;
        if (FPid > 0) {
            ::kill(FPid, signal);
            ::waitpid(FPid, &status, 0);
            FPid = -1;
        }
        return status;
    }

private:
    std::string FDb;
    std::string FLog;
    std::string FUrl;
    pid_t FPid = -1;
};
