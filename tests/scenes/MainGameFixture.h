#pragma once

// The main game scene on the game's own pictures from data.vtd, with doubles for everything it
// borrows from the shell: a frame timer on a clock that never moves, modal windows and the
// best-time dialog that answer from a script and note whether the timer was off while they were
// open, and an HTTP client that answers from a script.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/PowerTimer.h"
#include "global/GlobalData.h"
#include "platform/Clock.h"
#include "platform/GameDialogs.h"
#include "platform/HttpClient.h"
#include "platform/ModalServices.h"
#include "platform/PowerDraw.h"
#include "room/RainCounter.h"
#include "room/RainObjects.h"
#include "room/RainRoom.h"
#include "room/RainTimer.h"
#include "scenes/DrippenMain.h"
#include "tools/GameAssets.h"
#include "tests/scenes/SceneStep.h"

class TStillClock : public TClock {
public:
    bool HasPerformanceCounter() const override { return true; }
    int64_t PerformanceFrequency() const override { return 1000000; }
    int64_t PerformanceCounter() const override { return 0; }
    uint32_t TickCount() const override { return 0; }
};

// What a modal window saw of the timer while it was open.
struct TTimerSeen {
    bool MayProcess = true;
    bool MayRender = true;
};

struct TModalCall {
    std::string Kind; // "message", "input", "save", "open"
    std::string Text;
    TTimerSeen Timer;
};

class TScriptedModal : public TModalServices {
public:
    explicit TScriptedModal(TPowerTimer* Timer) : Timer(Timer) {}

    std::vector<TModalCall> Calls;
    // Answers of the Yes/No questions, in order; mrNo when none is left.
    std::deque<int32_t> Answers;
    // Names the save dialog gives, in order; an empty one is a cancel, none left is a cancel.
    std::deque<std::string> SaveNames;
    // Texts the input box gives, in order; none left is a cancel. What it showed first is kept.
    std::deque<std::string> Inputs;
    std::string InputShown;

    int32_t MessageBox(const std::string& text, const std::string&, TMessageButtons buttons,
                       TMessageLook) override {
        Note("message", text);
        if (buttons != TMessageButtons::YesNo)
            return mrOk;
        return Take(Answers, mrNo);
    }
    bool InputQuery(const std::string&, const std::string& prompt, std::string& value) override {
        Note("input", prompt);
        InputShown = value;
        if (Inputs.empty())
            return false;
        value = Inputs.front();
        Inputs.pop_front();
        return true;
    }
    bool OpenFileDialog(const std::string&, std::string&) override {
        Note("open", "");
        return false;
    }
    bool SaveFileDialog(const std::string&, std::string& fileName) override {
        Note("save", "");
        const std::string name = Take(SaveNames, std::string());
        if (name.empty())
            return false;
        fileName = name;
        return true;
    }

    std::vector<std::string> Messages() const {
        std::vector<std::string> texts;
        for (const TModalCall& c : Calls)
            if (c.Kind == "message")
                texts.push_back(c.Text);
        return texts;
    }

private:
    TPowerTimer* Timer;

    void Note(const std::string& kind, const std::string& text) {
        Calls.push_back({kind, text, {Timer->MayProcess(), Timer->MayRender()}});
    }
    template <class T> static T Take(std::deque<T>& queue, T fallback) {
        if (queue.empty())
            return fallback;
        T value = queue.front();
        queue.pop_front();
        return value;
    }
};

class TScriptedNetRankDlg : public TNetRankDialog {
public:
    explicit TScriptedNetRankDlg(TPowerTimer* Timer) : Timer(Timer) {}

    int32_t Result = mrNo;
    int32_t Shown = 0;
    uint32_t Current = 0;
    int32_t Best = 0;
    TTimerSeen Seen;

    void SetTimes(uint32_t current, int32_t best) override {
        Current = current;
        Best = best;
    }
    int32_t ShowModal() override {
        ++Shown;
        Seen = {Timer->MayProcess(), Timer->MayRender()};
        return Result;
    }

private:
    TPowerTimer* Timer;
};

// Answers each request with the next reply; a missing reply is a dead connection.
class TScriptedRequester : public THttpRequester {
public:
    struct TCall {
        bool Post = false;
        std::string Url;
        THttpFields Fields;
    };
    std::deque<std::string> Replies;
    std::vector<TCall> Calls;

    bool Get(const std::string& url, std::string& body) override {
        Calls.push_back({false, url, {}});
        return Answer(body);
    }
    bool Post(const std::string& url, const THttpFields& fields, std::string& body) override {
        Calls.push_back({true, url, fields});
        return Answer(body);
    }

private:
    bool Answer(std::string& body) {
        if (Replies.empty())
            return false;
        body = Replies.front();
        Replies.pop_front();
        return true;
    }
};

inline std::filesystem::path BuildDataFile() {
    if (const char* dir = std::getenv("SHIZUKU_BUILD_DIR"))
        return std::filesystem::path(dir) / "data.vtd";
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "data.vtd";
}

inline std::vector<uint8_t> ReadBytes(const std::filesystem::path& File) {
    std::ifstream in(File, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::filesystem::path& File, const std::vector<uint8_t>& Bytes) {
    std::ofstream out(File, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(Bytes.data()), static_cast<std::streamsize>(Bytes.size()));
}

// Global data with the game's pictures and fonts, a new player's settings, a folder of its own
// for files, and the shell's doubles.
class TMainGameTest : public testing::Test {
protected:
    static inline std::unique_ptr<TPowerDraw> Device;
    static inline std::unique_ptr<TGameAssets> Assets;

    static void SetUpTestSuite() {
        Device = std::make_unique<TPowerDraw>(); // never ready: nothing is drawn
        Assets = std::make_unique<TGameAssets>(Device.get(), BuildDataFile().string());
    }
    static void TearDownTestSuite() {
        Assets.reset();
        Device.reset();
    }

    TGlobalData Data;
    TGlobalData* SavedGlobal = nullptr;
    TStillClock Clock;
    TPowerTimer Timer{&Clock};
    TScriptedModal Modal{&Timer};
    TScriptedNetRankDlg NetRankDlg{&Timer};
    TScriptedRequester Http;
    std::filesystem::path Folder;
    std::vector<int32_t> Sounds;

    void SetUp() override {
        SavedGlobal = GlobalData;
        GlobalData = &Data;
        Assets->Register(Data);
        Data.Id = -1;
        Data.BestTime = 0;
        Data.Tutorial = 3;
        Data.RankingUrl = "http://127.0.0.1:8620/ziriv/cgi-bin/drippen/ranking.cgi";
        Timer.SetMayProcess(true);
        Timer.SetMayRender(true);
        Folder = std::filesystem::temp_directory_path() /
                 ("shizuku-main-" + std::to_string(::getpid()) + "-" +
                  testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(Folder);
        std::filesystem::create_directories(Folder);
    }
    void TearDown() override {
        std::filesystem::remove_all(Folder);
        GlobalData = SavedGlobal;
    }

    TDrippenServices Services() {
        TDrippenServices s;
        s.Timer = &Timer;
        s.Modal = &Modal;
        s.NetRankDlg = &NetRankDlg;
        s.Http = &Http;
        return s;
    }

    // A game of the scene with the shell's doubles; its sounds are noted in Sounds.
    std::unique_ptr<TDrippenMain> Game(const std::string& ReplayFile = std::string(), uint32_t Seed = 1) {
        auto game = std::make_unique<TDrippenMain>(ReplayFile, Services(), Seed);
        game->Room->OnSound = [this](int32_t slot, int32_t) { Sounds.push_back(slot); };
        return game;
    }

    // One tick with the pointer where the window last put it.
    void Tick(TDrippenMain& G, int32_t X, int32_t Y, uint32_t Buttons) {
        StepWithPointer(G, X, Y, Buttons);
    }

    // The containers have settled on the shelf after the first second.
    void Settle(TDrippenMain& G) {
        for (int i = 0; i < 60; ++i)
            Tick(G, 600, 460, 0);
    }

    // The next step ends the game.
    void LoseNow(TDrippenMain& G) {
        G.Room->GameOver = true;
        Tick(G, 600, 460, 0);
        ASSERT_EQ(G.State, gsGameOver);
    }

    // Through the game-over slide to the tick that waits for the click.
    void SlideIn(TDrippenMain& G) {
        for (int i = 0; i < 200 && G.OverStep != 3; ++i)
            Tick(G, 600, 460, 0);
        ASSERT_EQ(G.OverStep, 3);
    }

    // A live game lost at once and clicked through to the end-of-game questions.
    std::unique_ptr<TDrippenMain> LostGame(uint32_t StepsPlayed = 30) {
        auto game = Game();
        for (uint32_t i = 0; i + 1 < StepsPlayed; ++i)
            Tick(*game, 600, 460, 0);
        LoseNow(*game);
        SlideIn(*game);
        Tick(*game, 600, 460, MouseLeft);
        return game;
    }
};
