// ranking-server: the ranking script of the game over HTTP.
//
//   ranking-server [--listen ADDR:PORT] [--db FILE]
//
// Listens on 127.0.0.1:8620 unless told otherwise (port 0 takes any free port) and keeps its
// database in $XDG_DATA_HOME/shizuku/ranking.db unless told otherwise. Prints the address it
// listens on to standard output once it accepts connections, one access-log line per request to
// standard error, and stops cleanly on SIGINT or SIGTERM.

#include <httplib.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "ranking/RankingSecrets.h"
#include "server/RankingService.h"
#include "server/RankingStore.h"

namespace {

constexpr const char* DefaultListen = "127.0.0.1:8620";

// The requests the game makes are a few hundred bytes; bodies are bounded well above that.
constexpr size_t MaxBodyBytes = 4096;
constexpr size_t ServerThreads = 32;

struct TOptions {
    std::string Host = "127.0.0.1";
    int Port = 8620;
    std::string Db;
};

void Usage(std::ostream& out) {
    out << "usage: ranking-server [--listen ADDR:PORT] [--db FILE]\n"
           "  --listen ADDR:PORT  where to listen (default "
        << DefaultListen
        << "; port 0 = any free port)\n"
           "  --db FILE           the ranking database (default $XDG_DATA_HOME/shizuku/ranking.db)\n";
}

bool ParseListen(const std::string& text, TOptions& options) {
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 >= text.size())
        return false;
    std::string host = text.substr(0, colon);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    const std::string portText = text.substr(colon + 1);
    if (portText.size() > 5 || portText.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const int port = std::stoi(portText);
    if (port > 65535)
        return false;
    options.Host = host;
    options.Port = port;
    return true;
}

std::string DefaultDb() {
    std::filesystem::path base;
    if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && *data == '/')
        base = data;
    else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
        base = std::filesystem::path(home) / ".local" / "share";
    else
        base = ".";
    return (base / "shizuku" / "ranking.db").string();
}

// Anything a client sent is printed with its control and non-ASCII bytes escaped, so that a
// request cannot forge or break lines of the log.
std::string Printable(const std::string& text, size_t limit = 64) {
    std::string out;
    for (size_t i = 0; i < text.size() && i < limit; ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x20 || b >= 0x7F || b == '\\' || b == '"') {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", b);
            out += hex;
        } else {
            out += static_cast<char>(b);
        }
    }
    if (text.size() > limit)
        out += "...";
    return out;
}

std::string LogTime() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S%z", &local);
    return text;
}

// The path as a pattern: the dots of "ranking.cgi" are literal.
std::string PathPattern() {
    std::string pattern;
    for (const char* p = RankingPath; *p != '\0'; ++p) {
        if (*p == '.')
            pattern += '\\';
        pattern += *p;
    }
    return pattern;
}

} // namespace

int main(int argc, char** argv) {
    TOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            Usage(std::cout);
            return 0;
        }
        if (arg == "--listen" && i + 1 < argc) {
            if (!ParseListen(argv[++i], options)) {
                std::cerr << "ranking-server: --listen wants ADDR:PORT, not " << argv[i] << "\n";
                return 2;
            }
        } else if (arg == "--db" && i + 1 < argc) {
            options.Db = argv[++i];
        } else {
            Usage(std::cerr);
            return 2;
        }
    }
    if (options.Db.empty()) {
        options.Db = DefaultDb();
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(options.Db).parent_path(), ec);
    }

    // SIGINT and SIGTERM are taken by a thread of their own (below), never by a handler that
    // interrupts a request; SIGPIPE from a client gone away is ignored.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    std::unique_ptr<TRankingStore> store;
    try {
        store = std::make_unique<TRankingStore>(options.Db);
    } catch (const std::exception& e) {
        std::cerr << "ranking-server: " << e.what() << "\n";
        return 1;
    }
    const TRankingService service(store.get());

    httplib::Server server;
    server.set_tcp_nodelay(true);
    server.set_payload_max_length(MaxBodyBytes);
    server.set_read_timeout(5, 0);
    server.set_write_timeout(5, 0);
    server.set_keep_alive_timeout(5);
    server.set_keep_alive_max_count(1000);
    // The library takes the queue it is handed and deletes it when the server stops.
    server.new_task_queue = [] { return std::make_unique<httplib::ThreadPool>(ServerThreads).release(); };

    const auto handler = [&service](const httplib::Request& request, httplib::Response& response) {
        const TServiceReply reply = service.Handle(request.params);
        response.status = reply.Status;
        response.set_content(reply.Body, reply.ContentType);
    };
    const std::string pattern = PathPattern();
    server.Get(pattern, handler);
    server.Post(pattern, handler);
    server.set_error_handler([](const httplib::Request&, httplib::Response& response) {
        response.set_content("NG", "text/plain");
    });
    server.set_exception_handler(
        [](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
            response.status = 500;
            response.set_content("NG", "text/plain");
        });

    std::mutex logLock;
    server.set_logger([&logLock](const httplib::Request& request, const httplib::Response& response) {
        const std::string line =
            LogTime() + " " + request.remote_addr + " " + Printable(request.method, 8) + " " +
            Printable(request.path) + " mode=" + Printable(request.get_param_value("mode"), 16) + " " +
            std::to_string(response.status) + " " + std::to_string(response.body.size()) + "\n";
        std::lock_guard<std::mutex> lock(logLock);
        std::fputs(line.c_str(), stderr);
    });

    int port = options.Port;
    if (port == 0) {
        port = server.bind_to_any_port(options.Host);
        if (port < 0) {
            std::cerr << "ranking-server: cannot listen on " << options.Host << "\n";
            return 1;
        }
    } else if (!server.bind_to_port(options.Host, port)) {
        std::cerr << "ranking-server: cannot listen on " << options.Host << ":" << port << "\n";
        return 1;
    }

    std::atomic<bool> listening{true};
    std::thread stopper([&server, &listening, stopSignals] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        // stop() does nothing to a server that has not started running yet: keep asking until
        // the listening loop has ended.
        while (listening.load()) {
            server.stop();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });

    const bool v6 = options.Host.find(':') != std::string::npos;
    std::cout << "ranking-server: listening on http://" << (v6 ? "[" : "") << options.Host << (v6 ? "]" : "")
              << ":" << port << RankingPath << " (database " << options.Db << ")" << std::endl;

    const bool ok = server.listen_after_bind();
    if (!ok)
        std::cerr << "ranking-server: stopped listening after an error\n";
    listening.store(false);
    // listen_after_bind returns when stop() was called (or the socket failed): wake the signal
    // thread in the second case so that it can be joined.
    pthread_kill(stopper.native_handle(), SIGTERM);
    stopper.join();
    return ok ? 0 : 1;
}
