// rankctl: talks to the ranking server the way the game does, for operators and for tests of the
// whole exchange.
//
//   rankctl [--url URL] newid                 asks for a new id and prints it
//   rankctl [--url URL] send ID NAME TIME     sends TIME (frames of 1/60 s) under ID and NAME
//                                             (UTF-8) and prints the rank
//   rankctl [--url URL] page TOP [NUM]        prints NUM (default 10) places after the first TOP
//   rankctl [--url URL] around ID             prints the page of ten that holds ID's entry
//   rankctl [--url URL] address ID NAME TIME  prints the address a send would GET, pass included
//
// Pages are printed as the ranking screen shows them: place, name, time; then the id. A line
// "(top)" before and "(end)" after mark the two ends of the ranking. Exits with 1 when the server
// does not answer or refuses, with 2 on a wrong command line.

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/HttpClient.h"
#include "ranking/RankingProtocol.h"
#include "ranking/RankingSecrets.h"

#ifndef SHIZUKU_RANKING_HOST
#error "SHIZUKU_RANKING_HOST must name the ranking server (host[:port])"
#endif

namespace {

int Usage() {
    std::cerr << "usage: rankctl [--url URL] newid\n"
                 "       rankctl [--url URL] send ID NAME TIME\n"
                 "       rankctl [--url URL] page TOP [NUM]\n"
                 "       rankctl [--url URL] around ID\n"
                 "       rankctl [--url URL] address ID NAME TIME\n";
    return 2;
}

bool ReadNumber(std::string_view text, int32_t& value) {
    const char* last = text.data() + text.size();
    const auto [end, ec] = std::from_chars(text.data(), last, value);
    return !text.empty() && ec == std::errc() && end == last;
}

// Terminal columns of UTF-8 text, counting East Asian characters as two.
size_t Columns(std::string_view text) {
    size_t columns = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        if ((b & 0xC0) == 0x80)
            continue;
        columns += b >= 0xE1 ? 2 : 1;
    }
    return columns;
}

void PrintPage(const TRankPage& page) {
    if (page.AtTop)
        std::cout << "(top)\n";
    for (int32_t i = 0; i < page.Count; ++i) {
        const auto k = static_cast<size_t>(i);
        char place[16];
        std::snprintf(place, sizeof place, "%4d.", page.TopRank + 1 + i);
        std::string line = place + page.Names[k];
        const size_t columns = Columns(line);
        line.append(columns < 26 ? 26 - columns : 1, ' ');
        std::cout << line << FormatRankingTime(page.Times[k]) << "  id " << page.Ids[k] << "\n";
    }
    if (page.AtBottom)
        std::cout << "(end)\n";
}

} // namespace

int main(int argc, char** argv) {
    std::string url = std::string("http://") + SHIZUKU_RANKING_HOST + RankingPath;
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() >= 2 && args[0] == "--url") {
        url = args[1];
        args.erase(args.begin(), args.begin() + 2);
    }
    if (args.empty())
        return Usage();
    const std::string& command = args[0];

    THttpClient client;
    if (command == "newid" && args.size() == 1) {
        const int32_t id = RequestNewId(client, url);
        if (id < 0) {
            std::cerr << "rankctl: no new id" << (client.LastError().empty() ? "" : ": ")
                      << client.LastError() << "\n";
            return 1;
        }
        std::cout << id << "\n";
        return 0;
    }
    if ((command == "send" || command == "address") && args.size() == 4) {
        int32_t id = 0;
        int32_t time = 0;
        if (!ReadNumber(args[1], id) || !ReadNumber(args[3], time))
            return Usage();
        if (command == "address") {
            std::cout << SendAddress(url, id, args[2], time) << "\n";
            return 0;
        }
        const int32_t rank = SendBestTime(client, url, id, args[2], time);
        if (rank < 0) {
            std::cerr << "rankctl: the send failed" << (client.LastError().empty() ? "" : ": ")
                      << client.LastError() << "\n";
            return 1;
        }
        std::cout << rank << "\n";
        return 0;
    }
    if ((command == "page" && (args.size() == 2 || args.size() == 3)) ||
        (command == "around" && args.size() == 2)) {
        int32_t first = 0;
        int32_t num = 10;
        if (!ReadNumber(args[1], first) || (args.size() == 3 && !ReadNumber(args[2], num)))
            return Usage();
        TRankPage page;
        page.TopRank = command == "page" ? first : 0;
        const bool ok = command == "page" ? RecvRange(client, url, first, num, page)
                                          : RecvAroundId(client, url, first, page);
        if (!ok) {
            std::cerr << "rankctl: no page" << (client.LastError().empty() ? "" : ": ") << client.LastError()
                      << "\n";
            return 1;
        }
        PrintPage(page);
        return 0;
    }
    return Usage();
}
