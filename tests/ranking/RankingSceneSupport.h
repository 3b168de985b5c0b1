#pragma once

// The ranking scene's tests run it on the real pictures of the build's data.vtd with the global
// data object set up the way start-up leaves it, a mouse moved and pressed one logic step at a
// time, a message box that only records what it was asked to show, and (for most tests) an HTTP
// client whose every request waits until the test answers it.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/AGFImage.h"
#include "engine/PowerTextBox.h"
#include "engine/PowerTimer.h"
#include "global/GlobalData.h"
#include "platform/Clock.h"
#include "platform/HttpClient.h"
#include "platform/ModalServices.h"
#include "platform/PowerDraw.h"
#include "platform/TextRasterizer.h"
#include "ranking/PowerButton.h"
#include "ranking/RankingScene.h"
#include "tools/GameAssets.h"

// data.vtd of the build: $SHIZUKU_BUILD_DIR, or the build folder above the program's own.
inline std::filesystem::path SceneDataFile() {
    if (const char* dir = std::getenv("SHIZUKU_BUILD_DIR"))
        return std::filesystem::path(dir) / "data.vtd";
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "data.vtd";
}

// Loaded once for the whole program on a device that is never ready.
inline TGameAssets& ScenePictures() {
    static TPowerDraw device;
    static TGameAssets pictures(&device, SceneDataFile().string());
    return pictures;
}

// The game's global data as start-up leaves it: pictures by name, the digit font as font 0, and
// a player with id 7 whose best time of 1'00"00 is not registered yet.
class TSceneGlobals {
public:
    explicit TSceneGlobals(TGameAssets& Pictures = ScenePictures()) {
        Pictures.Register(Data);
        Data.Id = 7;
        Data.Name = "しずく";
        Data.SetBestTime(3600);
        Data.Success = false;
        Data.RankingUrl = "http://ranking.invalid/ziriv/cgi-bin/drippen/ranking.cgi";
        Previous = GlobalData;
        GlobalData = &Data;
    }
    ~TSceneGlobals() { GlobalData = Previous; }
    TSceneGlobals(const TSceneGlobals&) = delete;
    TSceneGlobals& operator=(const TSceneGlobals&) = delete;

    TGlobalData Data;

private:
    TGlobalData* Previous = nullptr;
};

// The requests of one test, in the order the worker makes them. Each one waits in the client
// until the test answers it (or the worker gives it up when the scene goes).
class TScriptedServer {
public:
    struct TCall {
        bool Post = false;
        std::string Url;
        THttpFields Fields;
        bool Answered = false;
        bool Ok = false;
        std::string Reply;
    };

    // A long bound for what happens at once: reaching it means something hangs.
    static constexpr std::chrono::seconds Patience{30};

    // Waits until the worker has made Count requests; false if it never did.
    bool WaitForCalls(size_t Count) {
        std::unique_lock<std::mutex> lock(Lock);
        return Changed.wait_for(lock, Patience, [&] { return Calls.size() >= Count; });
    }
    // Answers request Index (0-based; Ok false is a dead connection) and waits until the worker
    // has done with it, so that the scene's next step sees the outcome.
    bool Answer(size_t Index, bool Ok, std::string Reply) {
        std::unique_lock<std::mutex> lock(Lock);
        if (!Changed.wait_for(lock, Patience, [&] { return Calls.size() > Index; }))
            return false;
        Calls[Index].Answered = true;
        Calls[Index].Ok = Ok;
        Calls[Index].Reply = std::move(Reply);
        Changed.notify_all();
        return Changed.wait_for(lock, Patience, [&] { return Done > Index; });
    }
    size_t CallCount() {
        std::lock_guard<std::mutex> lock(Lock);
        return Calls.size();
    }
    TCall Call(size_t Index) {
        std::lock_guard<std::mutex> lock(Lock);
        return Calls.at(Index);
    }
    // Makes the clients of a scene's worker.
    TRankingThread::TClientFactory Clients();

private:
    friend class TScriptedRequester;

    std::mutex Lock;
    std::condition_variable Changed;
    std::deque<TCall> Calls;
    // Clients the worker has freed: it frees each only after it has stored what it got.
    size_t Done = 0;
};

class TScriptedRequester : public THttpRequester {
public:
    TScriptedRequester(TScriptedServer& Server, const std::atomic<bool>& Abort)
        : Server(Server), Abort(Abort) {}
    ~TScriptedRequester() override {
        std::lock_guard<std::mutex> lock(Server.Lock);
        ++Server.Done;
        Server.Changed.notify_all();
    }
    bool Get(const std::string& url, std::string& body) override { return Serve(false, url, {}, body); }
    bool Post(const std::string& url, const THttpFields& fields, std::string& body) override {
        return Serve(true, url, fields, body);
    }

private:
    bool Serve(bool Post, const std::string& Url, const THttpFields& Fields, std::string& Body) {
        std::unique_lock<std::mutex> lock(Server.Lock);
        const size_t me = Server.Calls.size();
        TScriptedServer::TCall call;
        call.Post = Post;
        call.Url = Url;
        call.Fields = Fields;
        Server.Calls.push_back(std::move(call));
        Server.Changed.notify_all();
        // The abort flag is a plain atomic: look at it every few milliseconds.
        while (!Server.Calls[me].Answered && !Abort.load())
            Server.Changed.wait_for(lock, std::chrono::milliseconds(5));
        if (!Server.Calls[me].Answered || !Server.Calls[me].Ok)
            return false;
        Body = Server.Calls[me].Reply;
        return true;
    }

    TScriptedServer& Server;
    const std::atomic<bool>& Abort;
};

inline TRankingThread::TClientFactory TScriptedServer::Clients() {
    return [this](const std::atomic<bool>& abort) -> std::unique_ptr<THttpRequester> {
        return std::make_unique<TScriptedRequester>(*this, abort);
    };
}

// A clock that stands still: the tests drive the scene themselves, the timer only carries the
// switches the scene turns off around its message box.
class TStillClock : public TClock {
public:
    bool HasPerformanceCounter() const override { return true; }
    int64_t PerformanceFrequency() const override { return 1000; }
    int64_t PerformanceCounter() const override { return 0; }
    uint32_t TickCount() const override { return 0; }
};

// Message boxes answered at once with OK; records each with the timer's switches at that moment.
class TRecordingModal : public TModalServices {
public:
    struct TShown {
        std::string Text;
        std::string Caption;
        bool MayProcess = false;
        bool MayRender = false;
    };

    explicit TRecordingModal(TPowerTimer* Timer) : Timer(Timer) {}

    int32_t MessageBox(const std::string& text, const std::string& caption, TMessageButtons,
                       TMessageLook) override {
        Shown.push_back({text, caption, Timer->MayProcess(), Timer->MayRender()});
        return mrOk;
    }
    bool InputQuery(const std::string&, const std::string&, std::string&) override { return false; }
    bool OpenFileDialog(const std::string&, std::string&) override { return false; }
    bool SaveFileDialog(const std::string&, std::string&) override { return false; }

    TPowerTimer* Timer;
    std::vector<TShown> Shown;
};

// One line of text as the box shows it: where it starts inside the box, what it says and the
// colour its characters were drawn in ($RRGGBB; 0 when none of them has a drawn pixel).
struct TShownLine {
    int32_t X = 0;
    int32_t Y = 0;
    std::string Text;
    uint32_t Rgb = 0;
};

inline uint32_t DrawnColour(const TPowerTextChar& Char) {
    const TAGFImage* image = Char.Image();
    if (image == nullptr)
        return 0;
    for (int32_t y = 0; y < image->PatternHeight(); ++y)
        for (int32_t x = 0; x < image->PatternWidth(); ++x) {
            const uint32_t p = image->GetPixel(x, y, 0);
            if ((p >> 24) != 0)
                return p & 0xFFFFFFu;
        }
    return 0;
}

inline std::vector<TShownLine> ShownText(const TPowerTextBox& Box) {
    std::vector<TShownLine> shown;
    for (const auto& line : Box.Lines()) {
        if (line->CharCount() == 0)
            continue;
        TShownLine l;
        l.X = line->IntX();
        l.Y = line->IntY();
        for (int32_t i = 0; i < line->CharCount(); ++i) {
            const TPowerTextChar& c = *line->CharAt(i);
            l.Text += EncodeUtf8(c.Code());
            if (l.Rgb == 0)
                l.Rgb = DrawnColour(c);
        }
        shown.push_back(std::move(l));
    }
    return shown;
}

// A page reply as the ranking script sends it: lines ended by carriage returns, names in
// Shift_JIS. Entry i has rank First + i, time Times[i] and id Ids[i].
struct TReplyEntry {
    int32_t Time = 0;
    int32_t Id = 0;
    std::string Name; // Shift_JIS bytes
};

inline std::string PageReply(bool Begin, int32_t First, const std::vector<TReplyEntry>& Entries, bool End) {
    std::string reply;
    if (Begin)
        reply += "BEGIN\r";
    for (size_t i = 0; i < Entries.size(); ++i)
        reply += std::to_string(First + static_cast<int32_t>(i)) + "\t" + std::to_string(Entries[i].Time) +
                 "\t" + std::to_string(Entries[i].Id) + "\t" + Entries[i].Name + "\r";
    if (End)
        reply += "END\r";
    return reply;
}

// Ten ordinary entries from rank First on: ids 100 + rank, names "player<rank>".
inline std::vector<TReplyEntry> TenEntries(int32_t First) {
    std::vector<TReplyEntry> entries;
    for (int32_t i = 0; i < 10; ++i)
        entries.push_back({100000 - 60 * (First + i), 100 + First + i, "player" + std::to_string(First + i)});
    return entries;
}
