// The key sound hand-over between the hook and the sound thread, with a real
// thread and a play function that records what it starts.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "key_sound_slot.h"

namespace keyboard_tester {
namespace {

using namespace std::chrono_literals;

// The sound thread with an auto-reset wake-up, as the program has it, and a
// play function that can be held busy.
class SoundThread {
public:
    explicit SoundThread(KeySoundSlot& slot) : slot_(slot) {
        thread_ = std::thread([this] {
            RunKeySoundLoop(slot_, [this] { return Wait(); }, [this](int id, int64_t) { Play(id); });
        });
    }
    ~SoundThread() {
        {
            std::lock_guard<std::mutex> lock(m_);
            stop_ = true;
            woken_ = true;
            held_ = false;
        }
        cv_.notify_all();
        thread_.join();
    }

    // What the hook does for one key-down.
    void Ask(int soundId) {
        if (slot_.Put(soundId, 0)) {
            std::lock_guard<std::mutex> lock(m_);
            woken_ = true;
            cv_.notify_all();
        }
    }
    void Hold(bool held) {
        {
            std::lock_guard<std::mutex> lock(m_);
            held_ = held;
        }
        cv_.notify_all();
    }
    // Waits (bounded) until the thread sleeps with nothing left to start.
    bool WaitIdle() {
        std::unique_lock<std::mutex> lock(m_);
        return cv_.wait_for(lock, 5s, [this] { return sleeping_ && !woken_; });
    }
    bool WaitPlaying(std::size_t n) {
        std::unique_lock<std::mutex> lock(m_);
        return cv_.wait_for(lock, 5s, [this, n] { return played_.size() >= n; });
    }
    std::vector<int> Played() {
        std::lock_guard<std::mutex> lock(m_);
        return played_;
    }

private:
    bool Wait() {
        std::unique_lock<std::mutex> lock(m_);
        sleeping_ = true;
        cv_.notify_all();
        cv_.wait(lock, [this] { return woken_; });
        woken_ = false;
        sleeping_ = false;
        return !stop_;
    }
    void Play(int soundId) {
        std::unique_lock<std::mutex> lock(m_);
        played_.push_back(soundId);
        cv_.notify_all();
        cv_.wait(lock, [this] { return !held_; });  // busy starting the sound
    }

    KeySoundSlot& slot_;
    std::mutex m_;
    std::condition_variable cv_;
    bool woken_ = false, sleeping_ = false, stop_ = false, held_ = false;
    std::vector<int> played_;
    std::thread thread_;
};

TEST(KeySoundSlot, WhileBusyTheLatestWinsAndNothingIsLostOnceIdle) {
    KeySoundSlot slot;
    SoundThread sounds(slot);
    ASSERT_TRUE(sounds.WaitIdle());

    sounds.Hold(true);
    sounds.Ask(137);
    ASSERT_TRUE(sounds.WaitPlaying(1));
    for (int id = 138; id <= 180; ++id) sounds.Ask(id);  // while 137 is being started
    sounds.Hold(false);
    ASSERT_TRUE(sounds.WaitIdle());
    EXPECT_EQ(sounds.Played(), (std::vector<int>{137, 180}));

    // Idle again: each key asked for now is played.
    for (int id : {190, 191}) {
        const std::size_t before = sounds.Played().size();
        sounds.Ask(id);
        ASSERT_TRUE(sounds.WaitPlaying(before + 1));
        ASSERT_TRUE(sounds.WaitIdle());
    }
    EXPECT_EQ(sounds.Played(), (std::vector<int>{137, 180, 190, 191}));
}

TEST(KeySoundSlot, AStreamOfKeysEndsWithTheLastPlayedInOrder) {
    KeySoundSlot slot;
    SoundThread sounds(slot);
    std::mt19937 rng(14);
    for (int id = 1; id <= 5000; ++id) {
        sounds.Ask(id);
        if (rng() % 64 == 0) std::this_thread::sleep_for(std::chrono::microseconds(rng() % 200));
    }
    ASSERT_TRUE(sounds.WaitIdle());
    const std::vector<int> played = sounds.Played();
    ASSERT_FALSE(played.empty());
    EXPECT_EQ(played.back(), 5000);
    for (std::size_t i = 1; i < played.size(); ++i) ASSERT_LT(played[i - 1], played[i]) << i;

    KeySoundSlot empty;  // nothing asked: nothing to take
    EXPECT_EQ(empty.Take(), 0);
}

}  // namespace
}  // namespace keyboard_tester
